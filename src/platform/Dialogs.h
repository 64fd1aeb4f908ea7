#pragma once
// Message boxes, input boxes and the file-open dialog behind one interface, so
// that tests can script the answers and read what was shown.
#include <QString>
#include <QStringList>

#include <memory>

class QWidget;

class QFileDialog;

namespace ui {

enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel };
enum class Icon { None, Critical, Question, Exclamation, Information };
enum class Answer { Ok, Cancel, Yes, No };

inline const char *kAppTitle = "JOL-2010";

struct FileRequest
{
    QString title;
    QString filter;        // "Description (*.ext)|*.ext"
    QString initialFolder;
    QString defaultExt;    // ".Q40"
};

class Dialogs
{
public:
    virtual ~Dialogs() = default;
    virtual Answer message(const QString &text, Buttons buttons, Icon icon, const QString &title) = 0;
    // Cancel gives "".
    virtual QString input(const QString &prompt, const QString &title, const QString &def) = 0;
    // The chosen path, or "" when cancelled.
    virtual QString openFile(const FileRequest &req) = 0;
};

// Qt's name filters for a filter of the form "Description (*.ext)|*.ext;*.b|...":
// patterns that match their letters in either case, "*.*" every file.
QStringList nameFilters(const QString &filter);
// Sets up the real file-open dialog for a request.
void prepareFileDialog(QFileDialog &dlg, const FileRequest &req);

// The dialogs in use; the real ones unless a test installed its own.
Dialogs &dialogs();
void setDialogs(std::unique_ptr<Dialogs> d);

// Shorthands with the application's title when none is given.
Answer msgBox(const QString &text, Buttons b = Buttons::Ok, Icon i = Icon::None,
              const QString &title = QString());
QString inputBox(const QString &prompt, const QString &title = QString(),
                 const QString &def = QString());
void showError(const QString &description); // critical icon, application title

// Opening a file for the operator to read, in the desktop's text viewer.
class TextViewer
{
public:
    virtual ~TextViewer() = default;
    virtual void open(const QString &path) = 0;
};
TextViewer &textViewer();
void setTextViewer(std::unique_ptr<TextViewer> v);

// The hourglass pointer for the length of a scope (and the arrow again after).
void setHourglass();
void setArrow();

} // namespace ui
