#pragma once
// The windows that the main window opens. The executable wires each hook to its
// window; an unwired hook does nothing.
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

} // namespace hooks
