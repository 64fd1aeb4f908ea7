#pragma once
// Text files in the ANSI code page of the system's files (Windows-1252), lines ended by CR LF.
// Files read may end their lines with CR LF, CR or LF alike, and a file that
// begins with the UTF-8 byte order mark is read as UTF-8.
#include <QByteArray>
#include <QSaveFile>
#include <QString>
#include <QStringList>

#include <memory>

class QIODevice;

namespace text {

QByteArray toAnsi(const QString &s);   // characters outside the code page become '?'
QString fromAnsi(const QByteArray &b);

// Splits bytes into lines ended by CR LF, CR or LF (a final line without an end
// counts too), decoded as LineReader does.
QStringList splitLines(const QByteArray &bytes);

// Reads a whole file as lines; throws RuntimeError when it cannot be read.
QStringList readLines(const QString &path);

// Reads a text file one line at a time, so that memory stays flat whatever its
// size. Only regular files are read: a pipe, a device or a folder is refused at
// once rather than waited on or read for ever.
class LineReader
{
public:
    explicit LineReader(const QString &path); // throws RuntimeError
    explicit LineReader(QIODevice *device);    // a device the caller owns
    ~LineReader();
    LineReader(const LineReader &) = delete;
    LineReader &operator=(const LineReader &) = delete;

    // The next line without its end; false after the last one. Throws
    // RuntimeError on a read error or a line longer than kMaxLine bytes.
    bool next(QString &line);
    qint64 lineNumber() const { return m_line; } // of the line last read, from 1
    bool isUtf8() const { return m_utf8; }

    static constexpr qsizetype kMaxLine = 1 << 20;

private:
    bool fill();

    std::unique_ptr<QIODevice> m_owned;
    QIODevice *m_dev = nullptr;
    QString m_path;
    QByteArray m_buf;
    qsizetype m_pos = 0;
    qint64 m_line = 0;
    bool m_started = false;
    bool m_eof = false;
    bool m_skipLF = false;
    bool m_utf8 = false;
};

// Writes lines ended by CR LF. Either replaces a file as a whole (commit() moves
// the complete file into place) or appends to an existing one; or writes to a
// device the caller owns.
class Writer
{
public:
    enum Mode { Replace, Append };
    Writer(const QString &path, Mode mode); // throws RuntimeError
    explicit Writer(QIODevice *device);
    ~Writer();
    Writer(const Writer &) = delete;
    Writer &operator=(const Writer &) = delete;

    void writeLine(const QString &line); // throws RuntimeError on a write error
    void writeBytes(const QByteArray &bytes); // already in the code page, line ends included
    void commit();                       // throws RuntimeError; no-op in Append mode

private:
    std::unique_ptr<QIODevice> m_owned;
    QIODevice *m_dev = nullptr;
    QString m_path;
    bool m_save = false;
};

} // namespace text
