#pragma once
// How a window reaches a window of another folder without including it. The
// program's wiring (src/program/Wiring.cpp) connects each hook to its window; an
// unwired hook does nothing, and an unwired main window is never loaded.
#include <QWidget>

#include <functional>

namespace hooks {

// The windows that the main window opens.
inline std::function<void()> showSomma;        // frmSomma
inline std::function<void()> showQ40;          // frmQ40, Chiamante already "1"
inline std::function<void()> showWekPar;       // FrmWekPar
inline std::function<void()> showOmburExp;     // frmOmburExp
inline std::function<void()> showLista;        // frmLista
// FrmWekExp shown modal and owned by the record list (its questionnaire button);
// the list has set PeriodoQuestionario and FileQuestionario before.
inline std::function<void(QWidget *owner)> showWekDaLista;

// The main window, for the windows that take its place and give it back:
// frmMain::instance() (loading it when it is not loaded), frmMain::loaded()
// and frmMain::unload(). Windows call the three functions below.
inline std::function<QWidget *()> mainWindowInstance;
inline std::function<QWidget *()> mainWindowLoaded;
inline std::function<void()> mainWindowUnload;

inline void run(const std::function<void()> &h)
{
    if (h)
        h();
}

inline void run(const std::function<void(QWidget *)> &h, QWidget *owner)
{
    if (h)
        h(owner);
}

// The main window, loaded when it is not, and shown.
inline QWidget *showMain()
{
    QWidget *m = mainWindowInstance ? mainWindowInstance() : nullptr;
    if (m)
        m->show();
    return m;
}

// The loaded main window, or nullptr.
inline QWidget *loadedMain() { return mainWindowLoaded ? mainWindowLoaded() : nullptr; }

inline void unloadMain() { run(mainWindowUnload); }

} // namespace hooks
