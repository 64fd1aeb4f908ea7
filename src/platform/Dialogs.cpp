/*
 * Puts the Qt widgets behind the Dialogs and TextViewer interfaces. Requests go through dialogs()
 * and textViewer(), which build the Qt implementations on first use unless a test has already
 * installed its own with setDialogs or setTextViewer. The free shorthands fill in the application
 * title when none is given. The file dialog's filters are rebuilt from the "Description|patterns"
 * form into Qt patterns that ignore letter case. The override cursor is shared state: message()
 * shows an arrow over any hourglass while its box is open, and setArrow() clears every level,
 * whoever pushed it.
 */
#include "Dialogs.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QUrl>

namespace ui {

namespace {

class QtDialogs : public Dialogs
{
public:
    Answer message(const QString &text, Buttons buttons, Icon icon, const QString &title) override
    {
        // The box is parented to the active window so it stays over it; with no active window it
        // has no parent.
        QMessageBox box(QApplication::activeWindow());
        box.setWindowTitle(title);
        box.setText(text);
        switch (icon) {
        case Icon::Critical: box.setIcon(QMessageBox::Critical); break;
        case Icon::Question: box.setIcon(QMessageBox::Question); break;
        case Icon::Exclamation: box.setIcon(QMessageBox::Warning); break;
        case Icon::Information: box.setIcon(QMessageBox::Information); break;
        case Icon::None: box.setIcon(QMessageBox::NoIcon); break;
        }
        switch (buttons) {
        case Buttons::Ok: box.setStandardButtons(QMessageBox::Ok); break;
        case Buttons::OkCancel: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
        case Buttons::YesNo: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
        case Buttons::YesNoCancel:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
            break;
        }
        // An hourglass left by a long task would otherwise stay over the box. An arrow is pushed
        // for the box's lifetime and popped after it, so the hourglass comes back as it was.
        const bool restore = QApplication::overrideCursor() != nullptr;
        if (restore)
            QApplication::setOverrideCursor(Qt::ArrowCursor);
        const int r = box.exec();
        if (restore)
            QApplication::restoreOverrideCursor();
        switch (r) {
        case QMessageBox::Yes: return Answer::Yes;
        case QMessageBox::No: return Answer::No;
        case QMessageBox::Cancel: return Answer::Cancel;
        // QMessageBox::Ok and any other result land here. For Ok and OkCancel boxes that gives
        // Answer::Ok, since Cancel was caught above. For Yes/No boxes it gives Answer::Cancel.
        default: return buttons == Buttons::Ok || buttons == Buttons::OkCancel ? Answer::Ok : Answer::Cancel;
        }
    }

    QString input(const QString &prompt, const QString &title, const QString &def) override
    {
        bool ok = false;
        const QString s = QInputDialog::getText(QApplication::activeWindow(), title, prompt,
                                                QLineEdit::Normal, def, &ok);
        // A cancelled dialog returns a null string, whatever text was typed before cancelling.
        return ok ? s : QString();
    }

    QString openFile(const FileRequest &req) override
    {
        QFileDialog dlg(QApplication::activeWindow());
        prepareFileDialog(dlg, req);
        // A rejected dialog and an empty selection both read as a cancel, returning "".
        if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
            return QString();
        return dlg.selectedFiles().first();
    }
};

class DesktopViewer : public TextViewer
{
public:
    void open(const QString &path) override
    {
        // A desktop without a text viewer for the file says nothing itself.
        if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
            msgBox(QStringLiteral("Non è stato possibile aprire il file con il visualizzatore di "
                                  "testo del sistema.\r\n\r\nIl file si trova in:\r\n") +
                       path,
                   Buttons::Ok, Icon::Exclamation);
    }
};

// These are function-local statics that start empty; dialogs() and textViewer() fill them only
// when nothing has been installed, so a test's replacement is never overwritten.
std::unique_ptr<Dialogs> &instance()
{
    static std::unique_ptr<Dialogs> d;
    return d;
}

std::unique_ptr<TextViewer> &viewerInstance()
{
    static std::unique_ptr<TextViewer> v;
    return v;
}

// An empty title, null or not, becomes kAppTitle.
QString titleOr(const QString &t) { return t.isEmpty() ? QString::fromLatin1(kAppTitle) : t; }

} // namespace

QStringList nameFilters(const QString &filter)
{
    // "Description (*.ext)|*.ext;*.other|..." pairs. Qt separates patterns with
    // blanks, and matches them with case on Linux: each pattern becomes one
    // that takes its letters in either case, and "*.*" every file, as it does
    // where the filters come from. The description stays as written.
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    // The parts are taken in pairs, description then patterns; a trailing description with no
    // patterns is dropped. For example, "Archivi (*.q40)|*.Q40" gives "Archivi (*.q40)
    // (*.[qQ]40)".
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns;
        for (const QString &raw : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const QString p = raw.trimmed();
            if (p == QLatin1String("*.*") || p == QLatin1String("*")) {
                patterns << QStringLiteral("*");
                continue;
            }
            QString any;
            for (QChar c : p) {
                // Only characters with distinct lower and upper forms become a bracket pair;
                // stars, dots and digits stay as written.
                if (c.isLetter() && c.toLower() != c.toUpper())
                    any += QLatin1Char('[') + c.toLower() + c.toUpper() + QLatin1Char(']');
                else
                    any += c;
            }
            patterns << any;
        }
        filters << parts[i].trimmed() + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) +
                       QLatin1Char(')');
    }
    return filters;
}

void prepareFileDialog(QFileDialog &dlg, const FileRequest &req)
{
    dlg.setWindowTitle(req.title);
    dlg.setDirectory(req.initialFolder);
    dlg.setFileMode(QFileDialog::ExistingFile);
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    // The patterns in either case are for matching; the operator reads the description.
    dlg.setOption(QFileDialog::HideNameFilterDetails);
    dlg.setNameFilters(nameFilters(req.filter));
    // The suffix is passed to setDefaultSuffix without its leading dot, so ".Q40" becomes "Q40".
    QString ext = req.defaultExt;
    if (ext.startsWith(QLatin1Char('.')))
        ext = ext.mid(1);
    dlg.setDefaultSuffix(ext);
}

// The returned reference stays valid until setDialogs replaces the object it points to.
Dialogs &dialogs()
{
    auto &d = instance();
    if (!d)
        d = std::make_unique<QtDialogs>();
    return *d;
}

// The previous object is destroyed. Passing null makes the next call to dialogs() build the Qt one
// again.
void setDialogs(std::unique_ptr<Dialogs> d) { instance() = std::move(d); }

Answer msgBox(const QString &text, Buttons b, Icon i, const QString &title)
{
    return dialogs().message(text, b, i, titleOr(title));
}

QString inputBox(const QString &prompt, const QString &title, const QString &def)
{
    return dialogs().input(prompt, titleOr(title), def);
}

void showError(const QString &description) { msgBox(description, Buttons::Ok, Icon::Critical); }

TextViewer &textViewer()
{
    auto &v = viewerInstance();
    if (!v)
        v = std::make_unique<DesktopViewer>();
    return *v;
}

void setTextViewer(std::unique_ptr<TextViewer> v) { viewerInstance() = std::move(v); }

// The wait cursor is pushed only when no override is set, so repeated calls add at most one level.
void setHourglass()
{
    if (!QApplication::overrideCursor())
        QApplication::setOverrideCursor(Qt::WaitCursor);
}

void setArrow()
{
    // Every override level is popped, including levels others pushed, so the plain arrow shows
    // however deep the nesting was.
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

} // namespace ui
