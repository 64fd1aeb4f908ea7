#pragma once
// Files and folders. Failures throw RuntimeError with an Italian description.
#include <QString>

namespace files {

// The program folder: the executable's folder, unless a test set another one.
QString programFolder();
void setProgramFolder(const QString &folder);
// programFolder() + "/" + relative
QString inProgram(const QString &relative);

bool FolderExists(const QString &path);
void CreateFolder(const QString &path);
bool FileExists(const QString &path);
void CopyFile(const QString &from, const QString &to); // never overwrites; the permissions too
void MoveFile(const QString &from, const QString &to); // fails when `to` exists, atomically
void DeleteFile(const QString &path);

// Renames `from` over `to` in one step: readers see the old file or the new one,
// never a mix. Both must be in the same folder. The folder is synced after.
void ReplaceFile(const QString &from, const QString &to);
// Flushes a file's content (and its folder's entry) to the disk.
void SyncFile(const QString &path);
// Flushes a folder's entries (names made, renamed or removed) to the disk; a
// failure the system reports throws, as a failed write does.
void SyncFolder(const QString &folder);
// The same without throwing: the system's error number, 0 when synced.
int trySyncFolder(const QString &folder);
// Writes all of `n` bytes to `fd`, again after an interruption; false on a
// failure (errno tells it), with the count written before it in `done`.
bool writeAll(int fd, const char *p, qsizetype n, qsizetype &done);
// Removes a file when it exists; true when it is gone.
bool RemoveIfExists(const QString &path);
// True when the file may not be written: the system refuses it to this user, or
// its permissions give writing to no one (which a program run by the
// administrator would otherwise pass over).
bool isReadOnly(const QString &path);
// True when the file may not be read at all: the system refuses it to this user,
// or its permissions give reading to no one (mode 000 and the like).
bool isUnreadable(const QString &path);

// Italian description of a system error number; the system's own text only for
// a failure the Italian does not name.
QString describeErrno(int err);
// The same for a text of the system (Qt's errorString()): the Italian alone when
// the failure is one an operator can meet, the text itself otherwise.
QString describeText(const QString &systemText);

// The file name without its folder.
QString fileName(const QString &path);

} // namespace files
