/*
 * Converts text between QString and the single-byte code page, reads files a line at a time and
 * writes line files without leaving half-written results. LineReader pulls 64 KiB chunks through
 * fill(); next() scans them for CR or LF, carries a CR that ends one chunk over to the next in
 * m_skipLF, and decodes each line as UTF-8 when the first chunk began with the byte order mark,
 * otherwise through fromAnsi. Writer gathers encoded lines in m_buf, and flush() hands them to the
 * descriptor whenever 64 KiB pile up. commit() must come last: it flushes, syncs, checks the size,
 * closes and, for Replace, renames the working file over the target. Every failure goes through
 * fail(), which closes, keeps the message in m_error so that later calls throw it again, and
 * throws.
 */
#include "Text.h"

#include "Error.h"
#include "Files.h"
#include "Lock.h"

#include <QBuffer>

#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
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

// Built on the first call; it maps each table slot's code point back to its byte, and a zero slot
// maps the control U+0080+i to byte 0x80+i, so every byte that fromAnsi decodes encodes back to
// itself.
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

QByteArray toAnsi(const QString &s, qsizetype &lost)
{
    // One byte per UTF-16 unit, so the output is exactly s.size() bytes long.
    QByteArray out;
    out.reserve(s.size());
    lost = 0;
    for (QChar qc : s) {
        const char16_t c = qc.unicode();
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            out.append(char(c));
        } else {
            auto it = reverseHigh().constFind(c);
            if (it == reverseHigh().constEnd()) {
                out.append('?');
                ++lost;
            } else {
                out.append(*it);
            }
        }
    }
    return out;
}

QByteArray toAnsi(const QString &s)
{
    qsizetype lost = 0;
    return toAnsi(s, lost);
}

// Each byte gives exactly one QChar, so the string is sized once and filled in place; only bytes
// 0x80..0x9F go through kHigh.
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

// QBuffer takes a non-const QByteArray pointer, hence the copy; the reader gets no path, so its
// error messages name no file.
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

// The whole file is held as a list; read errors and over-long lines throw from LineReader.
QStringList readLines(const QString &path)
{
    LineReader r(path);
    QStringList lines;
    QString line;
    while (r.next(line))
        lines.append(line);
    return lines;
}

// The open itself is non-blocking, so a FIFO without a writer is not waited on; fstat then refuses
// whatever is not a regular file, and the flag is cleared so that reads block normally. The QFile
// takes over the descriptor and closes it itself.
LineReader::LineReader(const QString &path) : m_path(path)
{
    // Non-blocking, so that a pipe without a writer cannot hold the window.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    // errno is read before any other call can change it.
    if (fd < 0)
        throw RuntimeError(QStringLiteral("Impossibile leggere il file %1: %2")
                               .arg(path, files::describeErrno(errno)));
    struct stat st;
    // No object owns the descriptor yet, so it is closed here before throwing.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        throw RuntimeError(
            QStringLiteral("Il file %1 non è un file di dati (è una cartella, un dispositivo o una "
                           "coda di dati)")
                .arg(path));
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // Owned before open is tried, so the QFile is freed when the constructor throws.
    auto *f = new QFile;
    m_owned.reset(f);
    // Not taken over on failure, so the descriptor is closed by hand.
    if (!f->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        throw RuntimeError(QStringLiteral("Impossibile leggere il file %1: %2")
                               .arg(path, files::describeText(f->errorString())));
    }
    m_dev = f;
}

LineReader::LineReader(QIODevice *device) : m_dev(device) {}

LineReader::~LineReader() = default;

// Each call replaces the buffer with up to 64 KiB and moves m_pos back to its start. The first
// empty read sets m_eof, and from then on fill() returns false without reading again.
bool LineReader::fill()
{
    if (m_eof)
        return false;
    constexpr qint64 kChunk = 1 << 16;
    m_buf.resize(kChunk);
    const qint64 n = m_dev->read(m_buf.data(), kChunk);
    // m_line + 1 is the line being gathered when the read failed.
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
    // The byte order mark is looked for only in the first chunk; when present the three bytes are
    // skipped and every line is decoded as UTF-8.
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

// Gathers one line's bytes across chunks in acc. Example: a chunk ending "abc\r" and the next
// beginning "\ndef\n" give "abc" (m_skipLF set), then the next call drops the '\n' and gives
// "def", so a CR LF split between chunks counts as one end.
bool LineReader::next(QString &line)
{
    QByteArray acc;
    bool any = false;
    for (;;) {
        // An empty file, or one whose last line has its end, returns false here; with bytes or an
        // empty line begun, the line is still returned.
        if (m_pos >= m_buf.size() && !fill()) {
            if (!any)
                return false;
            break; // a last line without an end
        }
        // A '\n' right after a '\r' belongs to the same end; any other byte starts the next line.
        if (m_skipLF) {
            m_skipLF = false;
            if (m_buf[m_pos] == '\n') {
                ++m_pos;
                continue;
            }
        }
        if (m_pos >= m_buf.size())
            continue; // a chunk that held only the byte order mark
        // Set before scanning, so an empty line between two ends is returned as "".
        any = true;
        const char *b = m_buf.constData() + m_pos;
        const qsizetype n = m_buf.size() - m_pos;
        qsizetype i = 0;
        while (i < n && b[i] != '\r' && b[i] != '\n')
            ++i;
        // Checked before appending, so acc never grows past kMaxLine bytes.
        if (acc.size() + i > kMaxLine)
            throw RuntimeError(
                QStringLiteral("La riga %1 del file %2 è troppo lunga (più di %3 caratteri)")
                    .arg(m_line + 1)
                    .arg(m_path)
                    .arg(kMaxLine));
        acc.append(b, i);
        m_pos += i;
        // An end was found inside the chunk: it is consumed and the line is complete.
        if (i < n) {
            m_skipLF = b[i] == '\r';
            ++m_pos;
            break;
        }
    }
    // Counts returned lines, so lineNumber() is the number of the line just given.
    ++m_line;
    line = m_utf8 ? QString::fromUtf8(acc) : fromAnsi(acc);
    return true;
}

namespace {

// The Writer flushes once m_buf reaches this size.
constexpr qsizetype kChunk = 1 << 16;

} // namespace

// Any failed stat returns at once, not only a missing file; a folder is refused first, then an
// unreadable file, then a read-only one.
void checkWritable(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st;
    if (::stat(name.constData(), &st) != 0)
        return; // a new file: whether it can be made is seen when it is made
    if (S_ISDIR(st.st_mode))
        throw RuntimeError(
            QStringLiteral("Il file %1 non si può scrivere: con quel nome c'è una cartella.").arg(path));
    // The mode too (isUnreadable, isReadOnly): the administrator may write
    // anything, and would otherwise replace what the operator protected. One
    // nobody may even read is not called read-only.
    if (S_ISREG(st.st_mode) && files::isUnreadable(path))
        throw RuntimeError(QStringLiteral("Il file %1 non si può leggere né scrivere (accesso negato): non "
                                          "viene sostituito né cancellato. Per scriverlo, consentirne la "
                                          "lettura e la scrittura.")
                               .arg(path));
    if (S_ISREG(st.st_mode) && files::isReadOnly(path))
        throw RuntimeError(QStringLiteral("Il file %1 è in sola lettura: non viene sostituito né "
                                          "cancellato. Per scriverlo, togliere la sola lettura.")
                               .arg(path));
}

QString Writer::workPath(const QString &path) { return path + QStringLiteral(".in-scrittura"); }

// The working files of live writers are locked by flock in the Writer constructor.
void Writer::removeLeftovers(const QString &folder)
{
    // A writer holds its file locked from open to end.
    files::removeUnheld(folder, QStringLiteral("*.in-scrittura"));
}

// checkWritable runs first, so a protected target is refused before any working file is created.
Writer::Writer(const QString &path, Mode mode) : m_path(path), m_mode(mode)
{
    checkWritable(path);
    const QByteArray target = QFile::encodeName(path);
    struct stat st;
    // m_existed picks fail()'s closing sentence and whether commit() syncs the folder.
    m_existed = ::stat(target.constData(), &st) == 0;
    if (mode == Replace) {
        m_work = workPath(path);
        // A working file of a stopped run is overwritten.
        m_fd = ::open(QFile::encodeName(m_work).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC,
                      0666);
        if (m_fd >= 0 && m_existed)
            ::fchmod(m_fd, st.st_mode & 07777); // the new file keeps the old one's permissions
    } else {
        m_fd = ::open(target.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
        struct stat now;
        // m_done starts at the file's present size, so a cut after a partial write never reaches
        // lines written before.
        if (m_fd >= 0 && ::fstat(m_fd, &now) == 0)
            m_done = now.st_size;
    }
    if (m_fd < 0)
        throw RuntimeError(QStringLiteral("Impossibile scrivere il file %1: %2")
                               .arg(path, files::describeErrno(errno)));
    ::flock(m_fd, LOCK_EX | LOCK_NB);
    // The extra room lets the line that crosses the threshold fit, usually without reallocating.
    m_buf.reserve(kChunk + 256);
}

Writer::Writer(QIODevice *device) : m_dev(device) {}

// Append keeps its buffered lines unless a failure came first, and errors are swallowed because a
// destructor must not throw. A Replace writer without commit() loses its working file in close(),
// and the target is untouched.
Writer::~Writer()
{
    if (m_mode == Append && m_fd >= 0 && m_error.isEmpty()) {
        try {
            flush(); // the whole lines written so far stay
        } catch (const RuntimeError &) {
        }
    }
    close();
}

// Can be called again: the descriptor is -1 and m_work is empty after the first call.
void Writer::close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    if (!m_work.isEmpty())
        ::unlink(QFile::encodeName(m_work).constData());
    m_work.clear();
}

// close() comes first so the working file is gone before the message is thrown; m_error makes
// every later flush throw the same failure.
void Writer::fail(int err)
{
    QString tail;
    if (m_mode == Append)
        tail = QStringLiteral(" Nel file restano le righe intere scritte prima.");
    else if (m_existed)
        tail = QStringLiteral(" Il file di prima resta com'era.");
    else
        tail = QStringLiteral(" Il file non è stato scritto.");
    close();
    m_error = QStringLiteral("Errore di scrittura del file %1: %2.%3")
                  .arg(m_path, files::describeErrno(err), tail);
    throw RuntimeError(m_error);
}

// On a partial Append write the file is cut back to the last whole line that reached it. Example:
// m_done 1000, buffer "ab\r\ncd\r\n", 7 bytes written: lastIndexOf('\n', 6) is 3, keep is 4, and
// the file becomes 1004 bytes ending in "ab\r\n".
void Writer::flush()
{
    if (!m_error.isEmpty())
        throw RuntimeError(m_error);
    if (m_buf.isEmpty())
        return;
    qsizetype done = 0;
    if (!files::writeAll(m_fd, m_buf.constData(), m_buf.size(), done)) {
        // Saved before ftruncate can change errno.
        const int err = errno;
        if (m_mode == Append) {
            // Back to the end of the last whole line that got there; should the
            // cut fail too, the error below still stops the run.
            const qsizetype keep = done > 0 ? m_buf.lastIndexOf('\n', done - 1) + 1 : 0;
            [[maybe_unused]] const int cut = ::ftruncate(m_fd, m_done + keep);
        }
        m_buf.clear();
        fail(err);
    }
    // Advanced only after the whole buffer is written, so it counts whole lines only.
    m_done += m_buf.size();
    m_buf.clear();
}

// Each line is encoded by toAnsi, so a character outside the code page is written as '?'.
void Writer::writeLine(const QString &line)
{
    if (m_dev) {
        QByteArray b = toAnsi(line);
        b.append("\r\n", 2);
        if (m_dev->write(b) != b.size())
            throw RuntimeError(QStringLiteral("Errore di scrittura del file %1: %2")
                                   .arg(m_path, files::describeText(m_dev->errorString())));
        return;
    }
    m_buf += toAnsi(line);
    m_buf.append("\r\n", 2);
    if (m_buf.size() >= kChunk)
        flush();
}

// The bytes go out as given, with no encoding or line end added.
void Writer::writeBytes(const QByteArray &bytes)
{
    if (m_dev) {
        if (m_dev->write(bytes) != bytes.size())
            throw RuntimeError(QStringLiteral("Errore di scrittura del file %1: %2")
                                   .arg(m_path, files::describeText(m_dev->errorString())));
        return;
    }
    m_buf += bytes;
    if (m_buf.size() >= kChunk)
        flush();
}

// The order is fsync, then a size check against m_done (a mismatch reports EIO), then close, the
// folder sync for a new Append file, and the rename. m_fd is cleared before close, so fail() does
// not close it twice; a second commit finds an empty buffer and m_fd < 0 and returns.
void Writer::commit()
{
    if (m_dev)
        return;
    flush();
    if (m_fd < 0)
        return; // committed already
    // On the disk and whole before it takes the old file's place: a disk that
    // fills while the system writes back is told here, not after the rename.
    if (::fsync(m_fd) != 0)
        fail(errno);
    struct stat st;
    if (::fstat(m_fd, &st) != 0)
        fail(errno);
    if (st.st_size != m_done)
        fail(EIO);
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0)
        fail(errno);
    if (m_mode == Append && !m_existed) {
        // A file this writer made is on the disk only once its name in the folder is.
        if (const int e = files::trySyncFolder(QFileInfo(m_path).absolutePath()))
            fail(e);
        m_existed = true;
    }
    // On a failed rename the working file is removed and the failure is kept for later calls;
    // m_work is cleared on success so that close() cannot unlink the new target.
    if (m_mode == Replace) {
        try {
            files::ReplaceFile(m_work, m_path);
        } catch (const RuntimeError &e) {
            close();
            m_error = e.description();
            throw;
        }
        m_work.clear();
    }
}

} // namespace text
