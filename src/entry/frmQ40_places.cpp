// Place and nationality codes: the four place boxes, the nationality box and combo.
#include "frmQ40.h"

void frmQ40::impostaLuoghi() {}
bool frmQ40::tastoProvincia(bool, int) { return false; }
bool frmQ40::tastoComune(bool, int) { return false; }
bool frmQ40::tastoCittadinanza(int) { return false; }
bool frmQ40::tastoComboCittadinanza(int) { return false; }
void frmQ40::txtCodPrvNasc_LostFocus() {}
void frmQ40::txtCodPrvRes_LostFocus() {}
void frmQ40::txtCodComNasc_LostFocus() {}
void frmQ40::txtCodComRes_LostFocus() {}
void frmQ40::cbComuneNascita_Click() {}
void frmQ40::cbComuneResidenza_Click() {}
