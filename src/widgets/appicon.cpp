#include "widgets/appicon.h"

#include <QCoreApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

// Drawn on a 256-unit grid and scaled; small sizes drop detail that would only turn to mush.
constexpr qreal kGrid = 256.0;

void drawFilmFrame(QPainter &p, int size)
{
    const QRectF body(10, 30, 236, 196);
    const qreal radius = 34;

    QLinearGradient bodyFill(body.topLeft(), body.bottomLeft());
    bodyFill.setColorAt(0.0, QColor(0x36, 0x43, 0x6e));
    bodyFill.setColorAt(1.0, QColor(0x1b, 0x22, 0x3f));
    p.setPen(QPen(QColor(0x10, 0x15, 0x2b), size < 32 ? 12 : 6));
    p.setBrush(bodyFill);
    p.drawRoundedRect(body, radius, radius);

    // The picture window between the two perforated strips.
    const QRectF screen(30, 74, 196, 108);
    QLinearGradient screenFill(screen.topLeft(), screen.bottomRight());
    screenFill.setColorAt(0.0, QColor(0x3f, 0xb6, 0xff));
    screenFill.setColorAt(1.0, QColor(0x6a, 0x5c, 0xf6));
    p.setPen(Qt::NoPen);
    p.setBrush(screenFill);
    p.drawRoundedRect(screen, 12, 12);

    if (size >= 24) {
        p.setBrush(QColor(0xe9, 0xee, 0xf8));
        const int holes = size >= 48 ? 7 : 4;
        const qreal span = body.width() - 2 * 26;
        const qreal holeWidth = span / holes * 0.55;
        const qreal holeHeight = 18;
        for (int i = 0; i < holes; ++i) {
            const qreal cx = body.left() + 26 + span / holes * (i + 0.5);
            const qreal hr = size >= 48 ? 4 : 2;
            p.drawRoundedRect(QRectF(cx - holeWidth / 2, 44, holeWidth, holeHeight), hr, hr);
            p.drawRoundedRect(QRectF(cx - holeWidth / 2, 194, holeWidth, holeHeight), hr, hr);
        }
    }
}

// A play triangle whose tail turns it into an arrow: playing and converting in one sign.
void drawPlayArrow(QPainter &p, int size)
{
    QPainterPath arrow;
    arrow.moveTo(62, 110);
    arrow.lineTo(122, 110);
    arrow.lineTo(122, 88);
    arrow.lineTo(194, 128);
    arrow.lineTo(122, 168);
    arrow.lineTo(122, 146);
    arrow.lineTo(62, 146);
    arrow.closeSubpath();

    if (size >= 48) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 60));
        p.drawPath(arrow.translated(3, 5));
    }
    // Warm at the tail, white at the head: the arrow reads as motion, not just a button.
    QLinearGradient fill(62, 0, 194, 0);
    fill.setColorAt(0.0, QColor(0xff, 0xb3, 0x2e));
    fill.setColorAt(size >= 32 ? 0.55 : 0.3, QColor(0xff, 0xff, 0xff));
    p.setPen(QPen(QBrush(fill), 6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(fill);
    p.drawPath(arrow);
}

} // namespace

QImage renderApplicationIcon(int size)
{
    if (size < 1)
        return {};
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);

    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / kGrid, size / kGrid);
    drawFilmFrame(p, size);
    drawPlayArrow(p, size);
    p.end();
    return image;
}

QIcon applicationIcon()
{
    // Drawn once: every window and box shows the same picture. Let go as the application object
    // goes, before the window system its pixmaps were made for.
    static QIcon icon;
    if (icon.isNull()) {
        for (int size : {16, 24, 32, 48, 64, 128, 256})
            icon.addPixmap(QPixmap::fromImage(renderApplicationIcon(size)));
        qAddPostRoutine([] { icon = QIcon(); });
    }
    return icon;
}
