#pragma once
// Text files in the ANSI code page of the system's files (Windows-1252), lines ended by CR LF.
// Files read may end their lines with CR LF, CR or LF alike, and a file that
// begins with the UTF-8 byte order mark is read as UTF-8.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

class QIODevice;

namespace text {

QByteArray toAnsi(const QString &s);   // characters outside the code page become '?'
// The same, counting in `lost` the characters that became '?'.
QByteArray toAnsi(const QString &s, qsizetype &lost);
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

// Refuses, with an Italian message naming the file, a path that is a folder or
// a read-only file: what the operator protected is not replaced nor deleted.
void checkWritable(const QString &path); // throws RuntimeError

// Writes lines ended by CR LF, in one of three ways.
// - Replace: the lines go to a working file beside the target (workPath); commit()
//   writes what is held, syncs it to the disk, checks it, and only then renames it
//   over the target. Until then the target stays as it was, byte for byte; a
//   failure, or a Writer gone without commit(), removes the working file.
// - Append: lines are added at the end of the file, created when missing. Only
//   whole lines reach it: a write that fails part way is cut back to the end of
//   the last complete line. commit() syncs the file, and the folder of a file it
//   created; a failed sync is reported as a failed write.
// - A device the caller owns: written through at once.
// Lines are held in memory a chunk at a time; every failure throws RuntimeError
// with the cause (a full disk named as such) and the file.
class Writer
{
public:
    enum Mode { Replace, Append };
    Writer(const QString &path, Mode mode); // throws RuntimeError
    explicit Writer(QIODevice *device);
    ~Writer();
    Writer(const Writer &) = delete;
    Writer &operator=(const Writer &) = delete;

    void writeLine(const QString &line);      // throws RuntimeError
    void writeBytes(const QByteArray &bytes); // whole lines in the code page, line ends included
    void commit();                            // throws RuntimeError

    // The working file of a Replace writer: the target's name + ".in-scrittura".
    static QString workPath(const QString &path);
    // Removes the working files that stopped runs left in a folder; one that a
    // writer still holds (another copy of the program) stays.
    static void removeLeftovers(const QString &folder);

private:
    void flush(); // throws RuntimeError
    [[noreturn]] void fail(int err);
    void close();

    QIODevice *m_dev = nullptr;
    QString m_path, m_work;
    Mode m_mode = Append;
    int m_fd = -1;
    bool m_existed = false; // Replace: the target was there before
    QByteArray m_buf;
    qint64 m_done = 0; // bytes of whole lines in the file
    QString m_error;   // the failure that stopped the writer
};

} // namespace text
