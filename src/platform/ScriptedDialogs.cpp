/*
 * A test double for the dialog registry. install() puts a fresh instance in place, and the
 * builders answer, type and choose queue replies that message, input and openFile then use up in
 * order. Each of those three calls is appended to shown before it is answered, so a test can check
 * what appeared. When the matching queue is empty, the call sets unexpected and logs a warning,
 * except a plain OK message box, which simply answers Ok. RecordingViewer only notes the paths it
 * is asked to open.
 */
#include "ScriptedDialogs.h"


namespace ui {

ScriptedDialogs &ScriptedDialogs::install()
{
    // The registry takes the instance through the unique_ptr, and the reference returned points at
    // that owned object.
    auto *d = new ScriptedDialogs;
    setDialogs(std::unique_ptr<Dialogs>(d));
    return *d;
}

ScriptedDialogs &ScriptedDialogs::answer(Answer a)
{
    m_answers << a;
    return *this;
}

ScriptedDialogs &ScriptedDialogs::type(const QString &s)
{
    m_inputs << s;
    return *this;
}

ScriptedDialogs &ScriptedDialogs::choose(const QString &p)
{
    m_files << p;
    return *this;
}

QStringList ScriptedDialogs::messages() const
{
    QStringList out;
    for (const Shown &s : shown)
        if (s.kind == Shown::Message)
            out << s.text;
    return out;
}

Answer ScriptedDialogs::message(const QString &text, Buttons buttons, Icon icon, const QString &title)
{
    Shown s{Shown::Message, text, title, buttons, icon, {}, {}};
    shown << s;
    if (m_answers.isEmpty()) {
        // A plain OK box needs no script; anything that asks a question does.
        if (buttons == Buttons::Ok)
            return Answer::Ok;
        unexpected = true;
        qWarning("unscripted message box: %s", qPrintable(text));
        // Cancel is what an unscripted question gets, so the code under test takes its cancel path
        // while unexpected marks the test as failed.
        return Answer::Cancel;
    }
    return m_answers.takeFirst();
}

QString ScriptedDialogs::input(const QString &prompt, const QString &title, const QString &def)
{
    shown << Shown{Shown::Input, prompt, title, Buttons::OkCancel, Icon::None, def, {}};
    if (m_inputs.isEmpty()) {
        unexpected = true;
        qWarning("unscripted input box: %s", qPrintable(prompt));
        return QString();
    }
    return m_inputs.takeFirst();
}

QString ScriptedDialogs::openFile(const FileRequest &req)
{
    shown << Shown{Shown::OpenFile, req.title, req.title, Buttons::OkCancel, Icon::None, {}, req};
    if (m_files.isEmpty()) {
        unexpected = true;
        qWarning("unscripted file dialog: %s", qPrintable(req.title));
        return QString();
    }
    return m_files.takeFirst();
}

RecordingViewer &RecordingViewer::install()
{
    auto *v = new RecordingViewer;
    setTextViewer(std::unique_ptr<TextViewer>(v));
    return *v;
}

} // namespace ui
