#pragma once
// The banner and the button pictures of the main window, drawn at run time.
#include <QIcon>
#include <QPixmap>
#include <QSize>

namespace pictures {

enum Kind { Nuovo, Apri, Somma, Modello, Importa, Wek, Ombur, Elenchi, Uscita };

QPixmap banner(const QSize &size);
QIcon button(Kind kind);

} // namespace pictures
