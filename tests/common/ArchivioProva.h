#pragma once
// An archive a test makes in the program's "Dati", and opens as the operator's
// open archive.
#include "JOL2000_Main.h"
#include "TestProgram.h"
#include "Vb.h"

#include <QDir>
#include <QString>

namespace prova {

// Makes the archive `nome` of the reference year `anno`; returns its path.
inline QString creaArchivio(const TestProgram &prog, const QString &nome,
                            const QString &anno = QStringLiteral("2010"))
{
    QDir().mkpath(prog.dati());
    const QString path = prog.dati() + QLatin1Char('/') + nome + QStringLiteral(".Q40");
    makeArchive(path, anno);
    return path;
}

// The archive `nome` at `path` becomes the open archive of the module state.
inline void apri(const QString &nome, const QString &path,
                 const QString &anno = QStringLiteral("2010"))
{
    JOL2000_Main::NomeArchivio = nome;
    JOL2000_Main::AnnoArchivio = anno;
    JOL2000_Main::ConnArchivio = vb::connString(path);
}

// Makes the archive `nome` and opens it.
inline QString apriArchivio(const TestProgram &prog, const QString &nome,
                            const QString &anno = QStringLiteral("2010"))
{
    const QString path = creaArchivio(prog, nome, anno);
    apri(nome, path, anno);
    return path;
}

} // namespace prova
