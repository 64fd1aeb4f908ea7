#include "Text.h"

#include "Error.h"

#include <QFile>
#include <QHash>

namespace text {

namespace {

// Windows-1252 code points 0x80..0x9F; 0 marks the five unassigned bytes,
// which decode as the C1 control of the same value.
constexpr char16_t kHigh[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

const QHash<char16_t, char> &reverseHigh()
{
    static const QHash<char16_t, char> map = [] {
        QHash<char16_t, char> m;
        for (int i = 0; i < 32; ++i)
            m.insert(kHigh[i] ? kHigh[i] : char16_t(0x80 + i), char(0x80 + i));
        return m;
    }();
    return map;
}

} // namespace

QByteArray toAnsi(const QString &s)
{
    QByteArray out;
    out.reserve(s.size());
    for (QChar qc : s) {
        const char16_t c = qc.unicode();
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            out.append(char(c));
        } else {
            auto it = reverseHigh().constFind(c);
            out.append(it == reverseHigh().constEnd() ? '?' : *it);
        }
    }
    return out;
}

QString fromAnsi(const QByteArray &b)
{
    QString out;
    out.resize(b.size());
    QChar *d = out.data();
    for (qsizetype i = 0; i < b.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(b[i]);
        if (c >= 0x80 && c < 0xA0)
            d[i] = QChar(kHigh[c - 0x80] ? kHigh[c - 0x80] : char16_t(c));
        else
            d[i] = QChar(char16_t(c));
    }
    return out;
}

QStringList splitLines(const QByteArray &bytes)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (bytes[i] == '\r') {
            lines.append(fromAnsi(bytes.mid(start, i - start)));
            if (i + 1 < n && bytes[i + 1] == '\n')
                ++i;
            start = i + 1;
        }
    }
    if (start < n)
        lines.append(fromAnsi(bytes.mid(start)));
    return lines;
}

QStringList readLines(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw RuntimeError(QStringLiteral("Impossibile leggere il file %1: %2")
                               .arg(path, f.errorString()));
    return splitLines(f.readAll());
}

Writer::Writer(const QString &path, Mode mode) : m_path(path)
{
    if (mode == Replace) {
        auto *sf = new QSaveFile(path);
        m_owned.reset(sf);
        m_save = true;
        if (!sf->open(QIODevice::WriteOnly))
            throw RuntimeError(QStringLiteral("Impossibile scrivere il file %1: %2")
                                   .arg(path, sf->errorString()));
    } else {
        auto *f = new QFile(path);
        m_owned.reset(f);
        if (!f->open(QIODevice::WriteOnly | QIODevice::Append))
            throw RuntimeError(QStringLiteral("Impossibile scrivere il file %1: %2")
                                   .arg(path, f->errorString()));
    }
    m_dev = m_owned.get();
}

Writer::Writer(QIODevice *device) : m_dev(device) {}

Writer::~Writer()
{
    if (m_save && m_owned)
        static_cast<QSaveFile *>(m_owned.get())->cancelWriting();
}

void Writer::writeLine(const QString &line)
{
    QByteArray b = toAnsi(line);
    b.append("\r\n", 2);
    if (m_dev->write(b) != b.size())
        throw RuntimeError(QStringLiteral("Errore di scrittura del file %1: %2")
                               .arg(m_path, m_dev->errorString()));
}

void Writer::writeBytes(const QByteArray &bytes)
{
    if (m_dev->write(bytes) != bytes.size())
        throw RuntimeError(QStringLiteral("Errore di scrittura del file %1: %2")
                               .arg(m_path, m_dev->errorString()));
}

void Writer::commit()
{
    if (!m_save)
        return;
    auto *sf = static_cast<QSaveFile *>(m_owned.get());
    if (!sf->commit())
        throw RuntimeError(QStringLiteral("Errore di scrittura del file %1: %2")
                               .arg(m_path, sf->errorString()));
    m_save = false;
}

} // namespace text
