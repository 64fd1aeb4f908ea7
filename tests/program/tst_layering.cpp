// The includes under src/ run one way: a folder includes only the folders below
// it (the links of src/CMakeLists.txt), and no two parts include each other
// round a circle. A part is a header with the sources named after it
// (frmQ40.h, frmQ40.cpp, frmQ40_keys.cpp).
#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QtTest/QTest>

namespace {

// Each folder with the folders it may include.
const QHash<QString, QStringList> kBelow{
    {"platform", {}},
    {"fieldmodel", {"platform"}},
    {"archive", {"platform", "fieldmodel"}},
    {"state", {"platform"}},
    {"app", {"platform", "fieldmodel", "archive", "state"}},
    {"entry", {"platform", "fieldmodel", "state"}},
    {"exports", {"platform", "fieldmodel", "state", "entry"}},
    {"program", {"platform", "fieldmodel", "archive", "state", "app", "entry", "exports"}},
};


// Both maps are keyed by bare file name, so an include is matched to a file by name alone.
struct Sources
{
    QHash<QString, QString> folderOf;       // file name -> folder
    QHash<QString, QStringList> includesOf; // file name -> included file names under src/
};

// Lists the .h and .cpp files one folder deep under JOL_SOURCE_DIR, then scans each for quoted
// includes; angle-bracket includes never match.
Sources read()
{
    Sources s;
    QHash<QString, QString> pathOf;
    const QDir src(QStringLiteral(JOL_SOURCE_DIR));
    for (const QString &folder : src.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        for (const QString &f : QDir(src.filePath(folder)).entryList({"*.h", "*.cpp"}, QDir::Files)) {
            s.folderOf.insert(f, folder);
            pathOf.insert(f, src.filePath(folder + QLatin1Char('/') + f));
        }
    static const QRegularExpression include(QStringLiteral("^\\s*#\\s*include\\s+\"([^\"]+)\""),
                                            QRegularExpression::MultilineOption);
    for (auto it = pathOf.cbegin(); it != pathOf.cend(); ++it) {
        QFile file(it.value());
        // An unreadable source stops the whole run through qFatal instead of giving a partial
        // graph.
        if (!file.open(QIODevice::ReadOnly))
            qFatal("cannot read %s", qPrintable(it.value()));
        const QString text = QString::fromUtf8(file.readAll());
        for (const QRegularExpressionMatch &m : include.globalMatch(text)) {
            // Only the last path component is kept, so "x/y.h" counts as y.h in whatever folder
            // y.h lives.
            const QString name = m.captured(1).section(QLatin1Char('/'), -1);
            if (s.folderOf.contains(name)) // generated files are no part of the layers
                s.includesOf[it.key()] << name;
        }
    }
    return s;
}

// Maps a file to the part it belongs to. For frmQ40_keys.cpp the stem is frmQ40_keys; there is no
// frmQ40_keys.h, but frmQ40.h exists, so the part is frmQ40. A file with neither header is its own
// part.
QString partOf(const Sources &s, const QString &file)
{
    const QString stem = file.section(QLatin1Char('.'), 0, 0);
    if (s.folderOf.contains(stem + QStringLiteral(".h")))
        return stem;
    const QString base = stem.section(QLatin1Char('_'), 0, 0);
    return s.folderOf.contains(base + QStringLiteral(".h")) ? base : stem;
}

} // namespace

class tst_layering : public QObject
{
    Q_OBJECT
private slots:
    void noIncludeOfAHigherFolder()
    {
        const Sources s = read();
        QVERIFY(!s.folderOf.isEmpty());
        QStringList faults;
        for (auto it = s.includesOf.cbegin(); it != s.includesOf.cend(); ++it) {
            const QString from = s.folderOf.value(it.key());
            // Only folders whose files include something under src/ are checked here, and one such
            // file is enough to report a folder missing from kBelow.
            if (!kBelow.contains(from)) {
                faults << from + QStringLiteral(" has no place in the layers");
                continue;
            }
            for (const QString &h : it.value()) {
                const QString to = s.folderOf.value(h);
                // Includes within the same folder are always allowed; across folders, the target
                // must be listed below the source.
                if (to != from && !kBelow.value(from).contains(to))
                    faults << from + QLatin1Char('/') + it.key() + QStringLiteral(" -> ") + to + QLatin1Char('/') + h;
            }
        }
        // The same folder-level fault is reported once for each of its files, so repeats are
        // dropped.
        faults.removeDuplicates();
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
    }

    void noCircleOfParts()
    {
        const Sources s = read();
        QHash<QString, QSet<QString>> uses;
        // Includes within one part, such as a source of its own header, are left out, so a part
        // never counts as using itself.
        for (auto it = s.includesOf.cbegin(); it != s.includesOf.cend(); ++it)
            for (const QString &h : it.value())
                if (partOf(s, h) != partOf(s, it.key()))
                    uses[partOf(s, it.key())].insert(partOf(s, h));
        QStringList onCircle;
        // A depth-first walk from each part's direct uses. seen stops revisits, so the walk ends
        // on any graph. Since every part is walked, each part on a circle is listed, not only one
        // of them.
        for (auto it = uses.cbegin(); it != uses.cend(); ++it) {
            // Does the part reach itself?
            QSet<QString> seen;
            QStringList todo(it.value().cbegin(), it.value().cend());
            while (!todo.isEmpty()) {
                const QString p = todo.takeLast();
                if (p == it.key()) {
                    onCircle << p;
                    break;
                }
                if (!seen.contains(p)) {
                    seen.insert(p);
                    for (const QString &q : uses.value(p))
                        todo << q;
                }
            }
        }
        // Sorted so the message is the same from run to run.
        onCircle.sort();
        QVERIFY2(onCircle.isEmpty(), qPrintable(onCircle.join(QStringLiteral(", "))));
    }
};

QTEST_GUILESS_MAIN(tst_layering)
#include "tst_layering.moc"
