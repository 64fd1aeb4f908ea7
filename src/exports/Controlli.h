#pragma once
// The controls the export and questionnaire dialogs build alike.
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRect>
#include <QString>

namespace controlli {

// A place and size of the design, given in twips.
inline QRect twips(int left, int top, int width, int height)
{
    return QRect(left / 15, top / 15, width / 15, height / 15);
}

inline QPushButton *pulsante(QWidget *parent, const char *name, const QString &caption,
                              const QRect &r)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setGeometry(r);
    return b;
}

// LblInfo, the prompt and state of an export, read from the top left.
inline QLabel *info(QWidget *parent, const QRect &r)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QStringLiteral("LblInfo"));
    l->setGeometry(r);
    l->setWordWrap(true);
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return l;
}

// The text of LblInfo: the state, an empty line, then where from and where to.
inline QString testoInfo(const QString &stato, const QString &da, const QString &a)
{
    return stato + QStringLiteral("\n\n da ") + da + QStringLiteral(" a ") + a;
}

// PrgBarExp, hidden until an export runs.
inline QProgressBar *barra(QWidget *parent, const QRect &r)
{
    auto *b = new QProgressBar(parent);
    b->setObjectName(QStringLiteral("PrgBarExp"));
    b->setGeometry(r);
    b->setTextVisible(false);
    b->hide();
    return b;
}

} // namespace controlli
