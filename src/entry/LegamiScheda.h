#pragma once
// The record form's binding table: for every field of CampiScheda, in its order,
// the control that shows it, the column that stores it and the kind of control it
// is. Built once with the field table, from the form's controls by their names;
// loading, saving, the silent test and the checks reach the boxes through it.
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>

#include <functional>

class Campo;
class DatiQ40;
class QLabel;
class QLineEdit;
class QRadioButton;
class QWidget;

// A control array of option buttons: the index of a button is its code.
using OptionGroup = QMap<int, QRadioButton *>;

struct Legame {
    enum class Tipo {
        EtichettaFile,   // the label of the file the record came from (NumCar 255)
        EtichettaNumero, // the label of the record number (6)
        Istituto,        // the institute code box (8)
        Numero,          // a number of one or two digits, or a year (2, 4)
        Codice,          // a one-digit code, with its option group when it has one (1)
        Provincia,       // the province half of a place code (3)
        Comune,          // the municipality half of a place code (3): no column of its own
        Cittadinanza,    // the nationality code box (3), which the combo follows
        Testo,           // free text (30)
    };

    Campo *campo = nullptr;
    Tipo tipo = Tipo::Testo;
    QWidget *controllo = nullptr;  // the label or the box
    QLabel *etichetta = nullptr;   // the labels only
    QLineEdit *casella = nullptr;  // every other kind
    QString colonna;               // the column of tabModQ40; "" for a municipality half
    OptionGroup *gruppo = nullptr; // Codice: its option group ("op" + Nome); none for MalfFet
    // Provincia and Comune: the side, the column of the whole place code, and the
    // other half's box.
    bool nascita = false;
    QString luogo;
    QLineEdit *coppia = nullptr;

    QString nomeGruppo() const; // "op" + Nome
};

class LegamiScheda
{
public:
    using Gruppi = std::function<OptionGroup *(const QString &nome)>;

    // One entry per field of `campi`, its control found among the children of `form`
    // by name. A field whose control is missing gets no entry.
    void costruisci(const DatiQ40 &campi, const QWidget &form, const Gruppi &gruppi);

    QList<Legame>::const_iterator begin() const { return m_legami.cbegin(); }
    QList<Legame>::const_iterator end() const { return m_legami.cend(); }
    int size() const { return int(m_legami.size()); }

    // The entry of a control by name, letter case ignored; nullptr when none.
    const Legame *di(const QString &controllo) const;
    // The box of a control by name, letter case ignored; nullptr when none.
    QLineEdit *casella(const QString &controllo) const;
    // The text of the box whose column is `colonna` ("" when none has it).
    QString testo(const QString &colonna) const;

private:
    QList<Legame> m_legami;
    QHash<QString, qsizetype> m_perControllo; // case-folded control name -> entry
    QHash<QString, qsizetype> m_perColonna;
};
