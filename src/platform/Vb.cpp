/*
 * Number and text helpers with the old runtime's rules. Val passes the string's UTF-8 bytes to
 * sqlfn::leadingNumber; CInt checks the answer's shape by hand before converting and
 * range-checking it. Format chooses a branch by the pattern's first character or its whole text,
 * and pathFromConn reads back the path that connString embeds.
 */
#include "Vb.h"

#include "SqlFunctions.h"

#include <QLocale>

#include <cmath>

namespace vb {

double Val(const QString &s)
{
    const QByteArray u = s.toUtf8();
    return sqlfn::leadingNumber(u.constData(), static_cast<std::size_t>(u.size()));
}

std::optional<qint16> CInt(const QString &s)
{
    const QString t = s.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    const QByteArray u = t.toUtf8();
    // The whole answer must be one number.
    std::size_t i = 0;
    const std::size_t n = static_cast<std::size_t>(u.size());
    // Safe: t is not empty here.
    if (u[0] == '+' || u[0] == '-')
        ++i;
    bool digit = false, dot = false;
    for (; i < n; ++i) {
        const char c = u[static_cast<qsizetype>(i)];
        if (c >= '0' && c <= '9')
            digit = true;
        else if ((c == '.' || c == ',') && !dot)
            dot = true;
        else
            return std::nullopt;
    }
    if (!digit)
        return std::nullopt;
    QByteArray norm = u;
    norm.replace(',', '.');
    const double v = std::nearbyint(norm.toDouble()); // default rounding: half to even
    if (v < -32768.0 || v > 32767.0)
        return std::nullopt;
    return static_cast<qint16>(v);
}

double Int(double v) { return std::floor(v); }

namespace {

bool numberOf(const QVariant &value, double *out)
{
    if (value.typeId() == QMetaType::QString) {
        bool ok = false;
        const double d = value.toString().trimmed().toDouble(&ok);
        if (!ok)
            return false;
        *out = d;
        return true;
    }
    bool ok = false;
    *out = value.toDouble(&ok);
    return ok;
}

} // namespace

// Only the '@' are counted, so "!@@@" means three places; longer text comes back whole, not cut.
// "#,0" rounds first: 1234567.6 gives "1.234.568". Any other pattern, the empty one too, takes the
// zeros branch with its length as width: -42 with "0000" gives "-0042", and null gives "0000".
QString Format(const QVariant &value, const QString &pattern)
{
    if (!pattern.isEmpty() && (pattern[0] == '@' || pattern[0] == '!')) {
        const bool left = pattern[0] == '!';
        const int places = static_cast<int>(pattern.count(QLatin1Char('@')));
        const QString s = value.isNull() ? QString() : value.toString();
        if (s.size() >= places)
            return s;
        return left ? s.leftJustified(places, QLatin1Char(' '))
                    : s.rightJustified(places, QLatin1Char(' '));
    }
    if (pattern == QLatin1String("#,0") || pattern == QLatin1String("#,#")) {
        double d = 0;
        if (value.isNull() || !numberOf(value, &d))
            return value.toString();
        const double r = std::nearbyint(d);
        if (r == 0 && pattern == QLatin1String("#,#"))
            return QString();
        QLocale it(QLocale::Italian, QLocale::Italy);
        return it.toString(static_cast<qlonglong>(r));
    }
    // Digit format of zeros.
    double d = 0;
    if (value.isNull())
        return QString(pattern.size(), QLatin1Char('0'));
    if (!numberOf(value, &d))
        return value.toString();
    const double r = std::nearbyint(d);
    const bool neg = r < 0;
    QString digits = QString::number(static_cast<qlonglong>(std::fabs(r)));
    digits = digits.rightJustified(pattern.size(), QLatin1Char('0'));
    return neg ? QLatin1Char('-') + digits : digits;
}

QString connString(const QString &path)
{
    return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + path +
           QStringLiteral(";Persist Security Info=False");
}

// Finds "Data Source=" in any case and takes up to the next ';' or the end; without the key the
// text comes back as it is, so a bare path passes through.
QString pathFromConn(const QString &conn)
{
    static const QString key = QStringLiteral("Data Source=");
    const qsizetype a = conn.indexOf(key, 0, Qt::CaseInsensitive);
    if (a < 0)
        return conn;
    const qsizetype start = a + key.size();
    const qsizetype end = conn.indexOf(QLatin1Char(';'), start);
    return conn.mid(start, end < 0 ? -1 : end - start);
}

} // namespace vb
