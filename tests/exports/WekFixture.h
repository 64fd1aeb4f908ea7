/*
 * Builds questionnaire records in tabModQ40 through a caller's db::Connection. insert starts from
 * a full record of fixed column values, lets the caller's Record replace or add columns, and binds
 * one placeholder per column. insertAll turns per-column value lists into one Record per row and
 * inserts them all between a single begin and commit. Across both, the text NULL is the one way to
 * store a null.
 */
#pragma once
// Archives of questionnaire records for the questionnaire tests.
#include "ArchivioProva.h"
#include "Database.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace wek {

// A record: every column at an ordinary value unless given; "NULL" stores a null.
using Record = QMap<QString, QString>;

// Only the exact text NULL becomes a null QVariant; an empty string is still bound as empty text.
inline QVariant value(const QString &s) { return s == QLatin1String("NULL") ? QVariant() : QVariant(s); }

inline void insert(db::Connection &c, int n, const Record &given)
{
    // NumScheda comes from n padded to four digits, so n = 7 gives 0007; rightJustified does not
    // truncate, so n = 12345 keeps all five digits.
    Record r{{"NomeFile", "A"},          {"NumScheda", QString::number(n).rightJustified(4, '0')},
             {"CodIstCura", "01000401"}, {"SiglaPrv", "TO"},
             {"GNasc", "1"},             {"MNasc", "1"},
             {"ANasc", "1980"},          {"CodPrvNasc", "001078"},
             {"CodPrvRes", "001078"},    {"CodCittadinanza", "100"},
             {"StatCiv", "1"},           {"TitStudio", "3"},
             {"CondProf", "1"},          {"NatiVivi", "0"},
             {"NatiMorti", "0"},         {"AbortSpont", "0"},
             {"NumJol", "0"},            {"SettAmenor", "10"},
             {"GInt", "15"},             {"MInt", "3"},
             {"AInt", "2010"},           {"GCer", "1"},
             {"MCer", "3"},              {"ACer", "2010"},
             {"Certificazione", "1"},    {"Urgenza", "2"},
             {"Assenso", "0"},           {"Luogo", "3"},
             {"TipoInt", "2"},           {"TerAnta", "1"},
             {"DurataDeg", "1"},         {"Complicazioni", "1"},
             {"MalfFet", "9"},           {"DatiOK", "1"}};
    // A given key replaces its default, and a key absent from the defaults adds a column to the
    // INSERT.
    for (auto it = given.begin(); it != given.end(); ++it)
        r[it.key()] = it.value();
    QStringList marks;
    QVariantList binds;
    // The column names from r.keys() and the placeholders and binds built here all follow the same
    // QMap key order, so each bound value lines up with its column.
    for (auto it = r.begin(); it != r.end(); ++it) {
        marks << QStringLiteral("?");
        binds << value(it.value());
    }
    c.exec(QStringLiteral("INSERT INTO tabModQ40 (%1) VALUES (%2)")
               .arg(QStringList(r.keys()).join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
           binds);
}

// Columns given as one value per record.
using Columns = QMap<QString, QStringList>;

// Record i takes element i of each column list; QStringList::value returns an empty string past
// the end, so a short list stores empty text, not null. Records are numbered from 1 through count.
inline void insertAll(db::Connection &c, const Columns &cols, int count)
{
    c.begin();
    for (int i = 0; i < count; ++i) {
        Record r;
        for (auto it = cols.begin(); it != cols.end(); ++it)
            r[it.key()] = it.value().value(i);
        insert(c, i + 1, r);
    }
    c.commit();
}

} // namespace wek
