#pragma once
// The windows that the main window opens, and the main window for the windows
// that take its place. The program wires each hook to its window (src/program);
// an unwired hook does nothing, and an unwired main window is never loaded.
#include <functional>

class QWidget;

namespace hooks {

inline std::function<void()> showSomma;        // frmSomma
inline std::function<void()> showQ40;          // frmQ40, Chiamante already "1"
inline std::function<void()> showWekPar;       // FrmWekPar
inline std::function<void()> showOmburExp;     // frmOmburExp
inline std::function<void()> showLista;        // frmLista

inline void run(const std::function<void()> &h)
{
    if (h)
        h();
}

// The main window: frmMain::instance() (loading it when it is not loaded),
// frmMain::loaded() and frmMain::unload(), for the windows that take its place.
inline std::function<QWidget *()> mainWindowInstance;
inline std::function<QWidget *()> mainWindowLoaded;
inline std::function<void()> mainWindowUnload;

// Windows reach the main window through these three (src/state/WindowHooks.cpp).
// Loads it when it is not loaded and shows it; nullptr when unwired.
QWidget *showMain();
// The loaded main window, or nullptr.
QWidget *loadedMain();
void unloadMain();

} // namespace hooks
