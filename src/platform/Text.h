#pragma once
// Text files in the ANSI code page of the system's files (Windows-1252), lines ended by CR LF.
#include <QByteArray>
#include <QSaveFile>
#include <QString>
#include <QStringList>

#include <memory>

class QIODevice;

namespace text {

QByteArray toAnsi(const QString &s);   // characters outside the code page become '?'
QString fromAnsi(const QByteArray &b);

// Splits bytes into lines ended by CR LF or by a lone CR (a final line without
// an end counts too). A lone LF stays part of the line.
QStringList splitLines(const QByteArray &bytes);

// Reads a whole file as lines; throws RuntimeError when it cannot be read.
QStringList readLines(const QString &path);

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
