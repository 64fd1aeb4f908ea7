// Moving one record between the current row of the record set and the controls.
#include "frmQ40.h"

#include "Error.h"
#include "Vb.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

namespace
{

void coloraSfondo(QWidget *w, const QColor &c)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Window, c);
    w->setPalette(p);
}

// A column without a value shows as an empty box.
QString testo(const QVariant &v)
{
    return v.isNull() ? QString() : v.toString();
}

template <typename F> void tenta(F &&f)
{
    try {
        f();
    } catch (const RuntimeError &) {
    }
}

} // namespace

void frmQ40::abilitaLavoro(bool on)
{
    txtPosProf->setEnabled(on);
    txtRamoAtt->setEnabled(on);
    framePosProf->setEnabled(on);
    frameRamoAtt->setEnabled(on);
}

void frmQ40::impostaCittadinanza(const QString &code)
{
    // The combo shows the nationality whose code is bound; an unknown code shows none.
    const int i = code.isEmpty() ? -1 : adcmbCittadinanza->findData(code);
    adcmbCittadinanza->setCurrentIndex(i);
    if (i < 0)
        adcmbCittadinanza->setEditText(QString());
}

void frmQ40::LeggiCampi()
{
    const SenzaVerifiche senzaVerifiche(this); // showing a record leaves no box
    ControllaCB = false;
    sstLuogoIntervento->setEnabled(true);
    sstDati->setEnabled(true);
    tenta([&] { PosScheda = recSchedeQ40->AbsolutePosition(); });

    Recordset &rs = *recSchedeQ40;
    for (const Campo &c : CampiScheda) {
        QWidget *w = findChild<QWidget *>(c.Controllo);
        auto *box = qobject_cast<QLineEdit *>(w);
        tenta([&] {
            if (c.Controllo == QLatin1String("lbNomeFile")) {
                lbNomeFile->setText(QStringLiteral("  ") + testo(rs.Fields(c.Nome)));
            } else if (c.Controllo == QLatin1String("lbNumScheda")) {
                lbNumScheda->setText(testo(rs.Fields(c.Nome)));
            } else if (c.Controllo == QLatin1String("txtCodPrvNasc") ||
                       c.Controllo == QLatin1String("txtCodPrvRes")) {
                const bool nascita = c.Controllo == QLatin1String("txtCodPrvNasc");
                AdoData &adc = nascita ? adcProvNasc : adcProvRes;
                if (!adc.isOpen()) {
                    adc.Refresh();
                    QCoreApplication::processEvents();
                }
                const QString code = testo(rs.Fields(c.Nome));
                box->setText(code.left(3));
                (nascita ? txtCodComNasc : txtCodComRes)->setText(code.right(3));
            } else if (c.Controllo != QLatin1String("txtCodComNasc") &&
                       c.Controllo != QLatin1String("txtCodComRes") && box) {
                box->setText(testo(rs.Fields(c.Nome)));
            }
        });

        tenta([&] {
            switch (c.NumCar) {
            case 1: {
                if (c.Nome == QLatin1String("RegRicovero"))
                    QCoreApplication::processEvents();
                const QString v = box ? box->text() : QString();
                const QString group = QStringLiteral("op") + c.Nome;
                if (v.isEmpty() || (c.Nome == QLatin1String("Assenso") && vb::Val(v) == 0))
                    opClear(group, 0, false);
                else
                    opClear(group, qint16(vb::Val(v)), true);
                if (c.Nome == QLatin1String("CondProf")) {
                    if (v == QLatin1String("1") || v == QLatin1String("9")) {
                        abilitaLavoro(true);
                    } else {
                        txtPosProf->setText(QStringLiteral("0"));
                        txtRamoAtt->setText(QStringLiteral("0"));
                        opClear(QStringLiteral("opPosProf"), 0, false);
                        opClear(QStringLiteral("opRamoAtt"), 0, false);
                        abilitaLavoro(false);
                    }
                } else if (c.Nome == QLatin1String("TipoInt")) {
                    txtTipoIntAltro->setEnabled(v == QLatin1String("5"));
                }
                break;
            }
            case 3: {
                if (c.Controllo == QLatin1String("txtCodComNasc") ||
                    c.Controllo == QLatin1String("txtCodComRes")) {
                    const bool nascita = c.Controllo == QLatin1String("txtCodComNasc");
                    AdoData &adc = nascita ? adcProvNasc : adcProvRes;
                    QPushButton *b = nascita ? cbComuneNascita : cbComuneResidenza;
                    const QString code =
                        vb::Format((nascita ? txtCodPrvNasc : txtCodPrvRes)->text(),
                                   QStringLiteral("000")) +
                        vb::Format(box->text(), QStringLiteral("000"));
                    bool found = false;
                    try {
                        adc.rs().setFilter(QStringLiteral("[CodComune] = ") + code);
                        found = adc.rs().RecordCount() > 0;
                    } catch (const RuntimeError &) {
                        found = false; // a code the look-up cannot read is not found
                    }
                    b->setText(found ? adc.rs().Fields(QStringLiteral("Comune")).toString()
                                     : QStringLiteral("NON TROVATO"));
                } else if (c.Controllo == QLatin1String("txtCodCittadinanza")) {
                    impostaCittadinanza(vb::Format(box->text(), QStringLiteral("000")));
                    QCoreApplication::processEvents();
                }
                break;
            }
            case 8: {
                const QString code = testo(rs.Fields(c.Nome));
                box->setText(code);
                bool found = false;
                if (!code.isEmpty() && recIstituti) {
                    try {
                        recIstituti->MoveFirst();
                        found = recIstituti->Find(QStringLiteral("[Codice istituto] = ") + code);
                    } catch (const RuntimeError &) {
                        found = false;
                    }
                }
                if (!found) {
                    box->clear();
                    lbIstituto->clear();
                    lbUsl->clear();
                    lbCodProv->clear();
                    lbComune->clear();
                } else {
                    lbIstituto->setText(
                        QStringLiteral(" ") +
                        testo(recIstituti->Fields(QStringLiteral("Denominazione"))));
                    lbComune->setText(
                        QStringLiteral(" ") +
                        testo(recIstituti->Fields(QStringLiteral("Denominazione comune"))));
                    const QString usl = testo(recIstituti->Fields(QStringLiteral("USL")));
                    lbUsl->setText(usl == QLatin1String(" - ") ? QStringLiteral(" Sconosciuta")
                                                               : QStringLiteral(" ") + usl);
                    lbCodProv->setText(
                        testo(recIstituti->Fields(QStringLiteral("Codice provincia"))));
                }
                break;
            }
            default:
                break;
            }
        });
    }

    tenta([&] {
        const QVariant ok = rs.Fields(QStringLiteral("DatiOK"));
        const bool completa = !ok.isNull() && ok.toInt() != 0;
        coloraSfondo(lbSNumScheda, vbColor(completa ? coloriQ40::Completa : coloriQ40::Incompleta));
        CampiScheda.DatiOK = completa;
    });
    cbNuovo->setFocus(Qt::OtherFocusReason);
}

void frmQ40::SalvaCampi()
{
    // Storing a record comes with the record life cycle.
}

void frmQ40::PulisciCampi()
{
    FormPronto = false;
    lbNumScheda->clear();
    lbNomeFile->clear();
    for (QLineEdit *t : caselle()) {
        t->clear();
        if (Campo *c = CampiScheda.Item(t->objectName()); c && c->NumCar == 1)
            opClear(QStringLiteral("op") + c->Nome, 0, false);
    }
    lbIstituto->clear();
    lbUsl->clear();
    lbCodProv->clear();
    lbComune->clear();
    cbComuneNascita->setText(QString());
    cbComuneResidenza->setText(QString());
    impostaCittadinanza(QString());
    opClear(QStringLiteral("opPosProf"), 0, false);
    opClear(QStringLiteral("opRamoAtt"), 0, false);
    abilitaLavoro(false);
    UltimoTxt.clear();
    sstDati->setCurrentIndex(0);
    FormPronto = true;
}

void frmQ40::AbilitaSchede(bool on)
{
    sstDati->setCurrentIndex(0);
    sstLuogoIntervento->setEnabled(on);
    sstDati->setEnabled(on);
}

void frmQ40::cbModUSL_Click()
{
    // Comes with the institute registry.
}
