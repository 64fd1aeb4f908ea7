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
void CopyFile(const QString &from, const QString &to); // never overwrites
void MoveFile(const QString &from, const QString &to); // fails when `to` exists
void DeleteFile(const QString &path);

// The file name without its folder.
QString fileName(const QString &path);

} // namespace files
