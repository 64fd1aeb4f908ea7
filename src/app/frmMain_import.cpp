// The main window's import of a record file into a new archive.
#include "frmMain.h"

void frmMain::cbImporta_Click() {}

QString frmMain::CheckCampo(qint16 &, QString &) { return QString(); }
