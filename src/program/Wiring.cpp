/*
 * Fills the function slots of hooks with lambdas that show each window, so windows reach one
 * another only through hooks; it must run before any hook is called.
 */
#include "Wiring.h"

#include "WindowHooks.h"
#include "frmLista.h"
#include "frmMain.h"
#include "frmOmburExp.h"
#include "frmQ40.h"
#include "frmSomma.h"
#include "FrmWekPar.h"

void wireWindows()
{
    // Each window's folder plugs its window in here as it is built.
    hooks::showQ40 = [] {
        frmQ40 *f = frmQ40::instance();
        f->Chiamante = QStringLiteral("1");
        f->Show();
    };
    hooks::showLista = [] { frmLista::instance()->Show(); };
    hooks::showWekPar = [] { FrmWekPar::Mostra(); };
    hooks::showOmburExp = [] { frmOmburExp::Show(); };
    hooks::showSomma = [] { frmSomma::Show(); };
    hooks::mainWindowInstance = [] { return frmMain::instance(); };
    hooks::mainWindowLoaded = [] { return frmMain::loaded(); };
    hooks::mainWindowUnload = [] { frmMain::unload(); };
}
