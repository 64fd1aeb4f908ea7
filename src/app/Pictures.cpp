/*
 * Paints the main window's pictures with QPainter, freshly on each call: a banner pixmap of the
 * requested size and a 64x64 icon for each Kind. The banner is a diagonal gradient with a drawn
 * form sheet on the left and title text on the right. The icons share two local helpers, a ruled
 * sheet and an arrow, and add a shape of their own for each kind.
 */
#include "Pictures.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace pictures {

QPixmap banner(const QSize &size)
{
    // A new QPixmap holds no defined pixels; the gradient fill below covers the whole rectangle.
    QPixmap pm(size);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // The gradient runs from the top-left corner to the bottom-right, dark blue to lighter blue.
    QLinearGradient g(0, 0, size.width(), size.height());
    g.setColorAt(0, QColor(0x1F, 0x3A, 0x6B));
    g.setColorAt(1, QColor(0x3F, 0x6F, 0xA8));
    p.fillRect(pm.rect(), g);

    // A stylised form sheet on the left.
    const QRectF sheet(36, 36, 150, size.height() - 72);
    // The translucent shadow is drawn first, 5 px down and right, so the sheet drawn next covers
    // all but its offset edge.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 60));
    p.drawRoundedRect(sheet.translated(5, 5), 6, 6);
    p.setBrush(QColor(0xFA, 0xFA, 0xF5));
    p.drawRoundedRect(sheet, 6, 6);
    p.setPen(QPen(QColor(0x9A, 0xA8, 0xBF), 2));
    for (int i = 0; i < 9; ++i) {
        const qreal y = sheet.top() + 40 + i * 20;
        if (y > sheet.bottom() - 16)
            break;
        p.drawLine(QPointF(sheet.left() + 16, y), QPointF(sheet.right() - (i % 3 == 2 ? 60 : 16), y));
    }
    p.setPen(QPen(QColor(0x1F, 0x3A, 0x6B), 2));
    p.setFont(QFont(QStringLiteral("DejaVu Sans"), 11, QFont::Bold));
    p.drawText(QRectF(sheet.left(), sheet.top() + 8, sheet.width(), 24), Qt::AlignCenter, QStringLiteral("Q.40"));

    // Title.
    p.setPen(Qt::white);
    QFont big(QStringLiteral("DejaVu Sans"), 30, QFont::Bold);
    p.setFont(big);
    p.drawText(QRectF(220, 40, size.width() - 240, 60), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("JOL"));
    QFont mid(QStringLiteral("DejaVu Sans"), 14);
    p.setFont(mid);
    p.drawText(QRectF(220, 104, size.width() - 240, 30), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Rilevazione delle interruzioni volontarie"));
    p.drawText(QRectF(220, 132, size.width() - 240, 30), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("di gravidanza  -  Modello Q.40"));
    p.setPen(QPen(QColor(255, 255, 255, 120), 1));
    p.drawLine(QPointF(220, 172), QPointF(size.width() - 24, 172));
    return pm;
}

QIcon button(Kind kind)
{
    // Filled transparent so that everything outside the drawn shapes stays see-through.
    QPixmap pm(64, 64);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink(0x1F, 0x3A, 0x6B);
    const QColor paper(0xFA, 0xFA, 0xF5);
    const QColor accent(0xC0, 0x50, 0x20);
    p.setPen(QPen(ink, 3));
    // Draws a 34x44 rounded sheet at (x, y) with three lines, the last shorter, using whatever pen
    // is current.
    auto sheet = [&](qreal x, qreal y) {
        p.setBrush(paper);
        p.drawRoundedRect(QRectF(x, y, 34, 44), 3, 3);
        p.drawLine(QPointF(x + 7, y + 14), QPointF(x + 27, y + 14));
        p.drawLine(QPointF(x + 7, y + 23), QPointF(x + 27, y + 23));
        p.drawLine(QPointF(x + 7, y + 32), QPointF(x + 20, y + 32));
    };
    // Draws a shaft, then two head strokes 9 px back along the unit direction d and 7 px to each
    // side along its normal n. From (4,34) to (30,34), d is (1,0) and n is (0,1), so the heads end
    // at (21,41) and (21,27). The max with 1.0 keeps the division finite when from equals to.
    auto arrow = [&](QPointF from, QPointF to) {
        // The accent pen stays set after the arrow, so anything drawn later in the same icon uses
        // it.
        p.setPen(QPen(accent, 5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(from, to);
        const QPointF d = (to - from) / std::max(1.0, std::hypot((to - from).x(), (to - from).y()));
        const QPointF n(-d.y(), d.x());
        p.drawLine(to, to - d * 9 + n * 7);
        p.drawLine(to, to - d * 9 - n * 7);
    };
    switch (kind) {
    case Nuovo:
        // Sheet with a plus sign centred at (46,46) in the lower right.
        sheet(12, 10);
        p.setPen(QPen(accent, 5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(46, 36), QPointF(46, 56));
        p.drawLine(QPointF(36, 46), QPointF(56, 46));
        break;
    case Apri: {
        p.setBrush(QColor(0xE8, 0xC0, 0x60));
        QPainterPath path;
        path.moveTo(6, 18); path.lineTo(24, 18); path.lineTo(28, 24); path.lineTo(56, 24);
        path.lineTo(56, 52); path.lineTo(6, 52); path.closeSubpath();
        p.drawPath(path);
        p.setBrush(QColor(0xF4, 0xD4, 0x80));
        QPainterPath front;
        front.moveTo(10, 32); front.lineTo(60, 32); front.lineTo(54, 52); front.lineTo(6, 52); front.closeSubpath();
        p.drawPath(front);
        break;
    }
    case Somma:
        // Two overlapping sheets, the second drawn over the first, and a small plus at the bottom
        // left.
        sheet(6, 6);
        sheet(24, 14);
        p.setPen(QPen(accent, 5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(14, 52), QPointF(14, 62));
        p.drawLine(QPointF(9, 57), QPointF(19, 57));
        break;
    case Modello:
        sheet(14, 8);
        p.setPen(QPen(accent, 4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(38, 54), QPointF(56, 30));
        break;
    case Importa:
        sheet(26, 12);
        arrow(QPointF(4, 34), QPointF(30, 34));
        break;
    case Wek: {
        p.setBrush(paper);
        p.drawRect(QRectF(8, 8, 48, 48));
        p.setBrush(accent);
        p.setPen(Qt::NoPen);
        // Three bars standing on a common baseline at y 50, rising 14, 26 and 34 px.
        p.drawRect(QRectF(16, 36, 8, 14));
        p.drawRect(QRectF(28, 24, 8, 26));
        p.drawRect(QRectF(40, 16, 8, 34));
        break;
    }
    case Ombur:
        sheet(6, 12);
        arrow(QPointF(34, 34), QPointF(60, 34));
        break;
    case Elenchi:
        p.setBrush(paper);
        p.drawRoundedRect(QRectF(8, 8, 48, 48), 3, 3);
        for (int i = 0; i < 4; ++i) {
            p.drawLine(QPointF(16, 18 + i * 10), QPointF(20, 18 + i * 10));
            p.drawLine(QPointF(26, 18 + i * 10), QPointF(48, 18 + i * 10));
        }
        break;
    case Uscita:
        p.setBrush(paper);
        p.drawRect(QRectF(10, 8, 28, 48));
        arrow(QPointF(28, 32), QPointF(58, 32));
        break;
    }
    return QIcon(pm);
}

} // namespace pictures
