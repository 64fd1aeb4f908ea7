#include "Text.h"

#include "Error.h"
#include "Files.h"

#include <QBuffer>

#include <QFile>
#include <QHash>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
    QByteArray copy = bytes;
    QBuffer buf(&copy);
    buf.open(QIODevice::ReadOnly);
    LineReader r(&buf);
    QStringList lines;
    QString line;
    while (r.next(line))
        lines.append(line);
    return lines;
}

QStringList readLines(const QString &path)
{
    LineReader r(path);
    QStringList lines;
    QString line;
    while (r.next(line))
        lines.append(line);
    return lines;
}

LineReader::LineReader(const QString &path) : m_path(path)
{
    // Non-blocking, so that a pipe without a writer cannot hold the window.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        throw RuntimeError(QStringLiteral("Impossibile leggere il file %1: %2")
                               .arg(path, files::describeErrno(errno)));
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        throw RuntimeError(
            QStringLiteral("Il file %1 non è un file di dati (è una cartella, un dispositivo o una "
                           "coda di dati)")
                .arg(path));
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    auto *f = new QFile;
    m_owned.reset(f);
    if (!f->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        throw RuntimeError(QStringLiteral("Impossibile leggere il file %1: %2")
                               .arg(path, files::describeText(f->errorString())));
    }
    m_dev = f;
}

LineReader::LineReader(QIODevice *device) : m_dev(device) {}

LineReader::~LineReader() = default;

bool LineReader::fill()
{
    if (m_eof)
        return false;
    constexpr qint64 kChunk = 1 << 16;
    m_buf.resize(kChunk);
    const qint64 n = m_dev->read(m_buf.data(), kChunk);
    if (n < 0)
        throw RuntimeError(QStringLiteral("Errore di lettura del file %1 alla riga %2: %3")
                               .arg(m_path)
                               .arg(m_line + 1)
                               .arg(files::describeText(m_dev->errorString())));
    m_buf.resize(n);
    m_pos = 0;
    if (n == 0) {
        m_eof = true;
        return false;
    }
    if (!m_started) {
        m_started = true;
        // The mark may come in a short first read only in theory: files are read in large chunks.
        if (m_buf.startsWith("\xEF\xBB\xBF")) {
            m_utf8 = true;
            m_pos = 3;
        }
    }
    return true;
}

bool LineReader::next(QString &line)
{
    QByteArray acc;
    bool any = false;
    for (;;) {
        if (m_pos >= m_buf.size() && !fill()) {
            if (!any)
                return false;
            break; // a last line without an end
        }
        if (m_skipLF) {
            m_skipLF = false;
            if (m_buf[m_pos] == '\n') {
                ++m_pos;
                continue;
            }
        }
        if (m_pos >= m_buf.size())
            continue; // a chunk that held only the byte order mark
        any = true;
        const char *b = m_buf.constData() + m_pos;
        const qsizetype n = m_buf.size() - m_pos;
        qsizetype i = 0;
        while (i < n && b[i] != '\r' && b[i] != '\n')
            ++i;
        if (acc.size() + i > kMaxLine)
            throw RuntimeError(
                QStringLiteral("La riga %1 del file %2 è troppo lunga (più di %3 caratteri)")
                    .arg(m_line + 1)
                    .arg(m_path)
                    .arg(kMaxLine));
        acc.append(b, i);
        m_pos += i;
        if (i < n) {
            m_skipLF = b[i] == '\r';
            ++m_pos;
            break;
        }
    }
    ++m_line;
    line = m_utf8 ? QString::fromUtf8(acc) : fromAnsi(acc);
    return true;
}

Writer::Writer(const QString &path, Mode mode) : m_path(path)
{
    if (mode == Replace) {
        auto *sf = new QSaveFile(path);
        m_owned.reset(sf);
        m_save = true;
        if (!sf->open(QIODevice::WriteOnly))
            throw RuntimeError(QStringLiteral("Impossibile scrivere il file %1: %2")
                                   .arg(path, files::describeText(sf->errorString())));
    } else {
        auto *f = new QFile(path);
        m_owned.reset(f);
        if (!f->open(QIODevice::WriteOnly | QIODevice::Append))
            throw RuntimeError(QStringLiteral("Impossibile scrivere il file %1: %2")
                                   .arg(path, files::describeText(f->errorString())));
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
                               .arg(m_path, files::describeText(m_dev->errorString())));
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
                               .arg(m_path, files::describeText(sf->errorString())));
    m_save = false;
}

} // namespace text
