#pragma once
// The dialogs of a test: every call is recorded and answered from a script;
// a call with no scripted answer left fails the test.
#include "Dialogs.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace ui {

struct Shown
{
    enum Kind { Message, Input, OpenFile } kind;
    QString text;  // message text, input prompt or file-dialog title
    QString title;
    Buttons buttons = Buttons::Ok;
    Icon icon = Icon::None;
    QString def;   // input default
    FileRequest file;
};

class ScriptedDialogs : public Dialogs
{
public:
    // Installs a fresh instance and returns it (owned by the dialog registry).
    static ScriptedDialogs &install();

    ScriptedDialogs &answer(Answer a);          // next message box
    ScriptedDialogs &type(const QString &s);    // next input box ("" = Cancel)
    ScriptedDialogs &choose(const QString &p);  // next file dialog ("" = Cancel)

    QList<Shown> shown;
    bool unexpected = false; // a dialog came with nothing scripted for it
    int pending() const { return int(m_answers.size() + m_inputs.size() + m_files.size()); }
    const Shown &last() const { return shown.last(); }
    QStringList messages() const;

    Answer message(const QString &text, Buttons buttons, Icon icon, const QString &title) override;
    QString input(const QString &prompt, const QString &title, const QString &def) override;
    QString openFile(const FileRequest &req) override;

private:
    QList<Answer> m_answers;
    QStringList m_inputs;
    QStringList m_files;
};

class RecordingViewer : public TextViewer
{
public:
    static RecordingViewer &install();
    void open(const QString &path) override { opened << path; }
    QStringList opened;
};

} // namespace ui
