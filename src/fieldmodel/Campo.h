#pragma once
#include <QString>

// One field definition of a record; made only by DatiQ40::Add.
class Campo
{
public:
    QString Nome;          // the tabModQ40 column, as a rule
    qint16 NumCar = 0;     // width, and the kind of check
    QString RangeMin;
    QString RangeMax;
    QString RangeWarning;  // accepted from here only after a warning
    QString DatoMancante;  // missing-data code; "-1" must be valid; "" no code
    QString Descrizione;   // name shown in messages
    QString Controllo;     // the control that shows it (the entry's key)
    qint16 STab = 0;       // data tab of the record form
};
