// Guided keyboard entry and the option groups bound to the one-digit code boxes.
#include "frmQ40.h"

#include <QCoreApplication>
#include <QRadioButton>

qint16 frmQ40::SoloNum(qint16 KAscii)
{
    if ((KAscii >= 48 && KAscii <= 57) || KAscii == 13 || KAscii == 8)
        return KAscii;
    return 0;
}

void frmQ40::opClear(const QString &Nome, qint16 Indice, bool Valore)
{
    OptionGroup *g = gruppo(Nome);
    if (!g)
        return;
    for (auto it = g->cbegin(); it != g->cend(); ++it) {
        QRadioButton *b = it.value();
        if (it.key() == Indice) {
            b->setChecked(Valore);
            QCoreApplication::processEvents();
            return;
        }
        // An exclusive button cannot be switched off by itself.
        const bool exclusive = b->autoExclusive();
        b->setAutoExclusive(false);
        b->setChecked(false);
        b->setAutoExclusive(exclusive);
        QCoreApplication::processEvents();
    }
}

bool frmQ40::filtraEvento(QObject *, QEvent *)
{
    // Key preview and the leave dispatcher come with the guided keyboard entry.
    return false;
}
