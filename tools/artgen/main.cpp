// Draws the pictures that stand beside the program: pointer, splash picture and desktop icons.
// Run at build time under the offscreen platform, so nothing binary lives in the repository.

#include "widgets/appicon.h"
#include "widgets/cursorfile.h"

#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QRadialGradient>
#include <QSaveFile>

#include <cstdio>

namespace {

// All splash elements are placed at fixed coordinates inside this 400 x 300 frame.
constexpr int kSplashWidth = 400;
constexpr int kSplashHeight = 300;

// Only reports; each caller chooses the exit code.
void fail(const QString &message)
{
    std::fprintf(stderr, "quenlide-artgen: %s\n", qPrintable(message));
}

bool makeParentFolder(const QString &path)
{
    const QString folder = QFileInfo(path).absolutePath();
    // mkpath also succeeds when the folder already exists.
    if (QDir().mkpath(folder))
        return true;
    fail(QStringLiteral("cannot create folder %1").arg(folder));
    return false;
}

// Written through QSaveFile so an interrupted build never leaves a half picture that looks
// up to date.
bool savePng(const QImage &image, const QString &path)
{
    if (!makeParentFolder(path))
        return false;
    QSaveFile file(path);
    // A failure at any of the three steps gives the same message; without commit(), QSaveFile
    // discards its temporary file and any earlier picture stays.
    if (!file.open(QIODevice::WriteOnly) || !image.save(&file, "PNG") || !file.commit()) {
        fail(QStringLiteral("cannot write %1").arg(path));
        return false;
    }
    return true;
}

// A pointing hand on a 32 x 32 grid; coordinates sit on pixel centres so the 1 px outline
// stays sharp.
QImage renderHandPointer(QPoint *hotspot)
{
    QPainterPath hand;
    // WindingFill makes the overlapping fingers, palm and thumb fill as one area; simplified()
    // then merges them, so the pen traces only the outer edge.
    hand.setFillRule(Qt::WindingFill);
    hand.addRoundedRect(QRectF(9.5, 0.5, 5, 18), 2.5, 2.5); // index finger
    hand.addRoundedRect(QRectF(14.5, 9.5, 4, 10), 2, 2);    // middle
    hand.addRoundedRect(QRectF(18.5, 10.5, 4, 9), 2, 2);    // ring
    hand.addRoundedRect(QRectF(22.5, 12.5, 4, 8), 2, 2);    // little finger
    QPainterPath palm;
    palm.moveTo(9.5, 15.5);
    palm.lineTo(26.5, 16.5);
    palm.lineTo(26.5, 22.5);
    palm.lineTo(23.5, 27.5);
    palm.lineTo(23.5, 30.5);
    palm.lineTo(12.5, 30.5);
    palm.lineTo(12.5, 27.5);
    palm.lineTo(9.5, 24.5);
    palm.closeSubpath();
    hand.addPath(palm);
    QPainterPath thumbLine;
    thumbLine.moveTo(4.5, 16.5);
    thumbLine.lineTo(10.5, 23.0);
    QPainterPathStroker stroker;
    stroker.setWidth(5);
    stroker.setCapStyle(Qt::RoundCap);
    // createStroke turns the thumb line into a 5 px wide filled shape with round ends, which joins
    // the hand outline.
    hand.addPath(stroker.createStroke(thumbLine));
    hand = hand.simplified();

    QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it is cleared to transparent before drawing.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::white);
    p.drawPath(hand);
    // Short creases show where the folded fingers meet.
    p.drawLine(QPointF(14.5, 14.5), QPointF(14.5, 18));
    p.drawLine(QPointF(18.5, 14.5), QPointF(18.5, 18));
    p.drawLine(QPointF(22.5, 15.5), QPointF(22.5, 18.5));
    p.drawLine(QPointF(12.5, 27.5), QPointF(23.5, 27.5)); // cuff
    p.end();

    *hotspot = QPoint(12, 1);
    return image;
}

QString sansFamily()
{
    const QStringList families = QFontDatabase::families();
    for (const QString &preferred : {QStringLiteral("DejaVu Sans"), QStringLiteral("Noto Sans"),
                                     QStringLiteral("Liberation Sans")}) {
        if (families.contains(preferred))
            return preferred;
    }
    // Uses the first installed family of the three; otherwise the system's general font.
    return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
}

void drawFilmStrip(QPainter &p, const QRectF &strip)
{
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x0c, 0x10, 0x22, 230));
    p.drawRect(strip);
    p.setBrush(QColor(0xe9, 0xee, 0xf8, 200));
    const qreal holeWidth = 14;
    // For a 30 px strip the holes are 12.6 px tall, centred vertically.
    const qreal holeHeight = strip.height() * 0.42;
    const qreal pitch = 25;
    // Holes start 6 px in and repeat every 25 px: x = 6, 31, … 381, which gives 16 holes on a 400
    // px strip. The last hole ends at 395.
    for (qreal x = strip.left() + 6; x < strip.right(); x += pitch) {
        p.drawRoundedRect(QRectF(x, strip.center().y() - holeHeight / 2, holeWidth, holeHeight), 3,
                          3);
    }
}

QImage renderSplash()
{
    QImage image(kSplashWidth, kSplashHeight, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    QLinearGradient background(0, 0, kSplashWidth, kSplashHeight);
    background.setColorAt(0.0, QColor(0x1c, 0x24, 0x48));
    background.setColorAt(0.6, QColor(0x2c, 0x2a, 0x6b));
    background.setColorAt(1.0, QColor(0x4a, 0x2f, 0x7e));
    // The gradient covers every pixel, so no separate clear is needed.
    p.fillRect(image.rect(), background);

    QRadialGradient glow(QPointF(kSplashWidth / 2.0, 120), 190);
    glow.setColorAt(0.0, QColor(0x3f, 0xb6, 0xff, 90));
    glow.setColorAt(1.0, QColor(0x3f, 0xb6, 0xff, 0));
    // The glow fades from alpha 90 at (200, 120) to transparent at radius 190.
    p.fillRect(image.rect(), glow);

    drawFilmStrip(p, QRectF(0, 0, kSplashWidth, 30));
    drawFilmStrip(p, QRectF(0, kSplashHeight - 30, kSplashWidth, 30));

    const int iconSize = 80;
    // Centres the 80 px icon: x = (400 − 80) / 2 = 160; it spans y 44 to 124, just above the title
    // box at 128.
    p.drawImage(QPoint((kSplashWidth - iconSize) / 2, 44), renderApplicationIcon(iconSize));

    const QString family = sansFamily();
    QFont title(family);
    title.setPixelSize(54);
    title.setBold(true);
    const QRectF titleBox(0, 128, kSplashWidth, 66);
    p.setFont(title);
    p.setPen(QColor(0, 0, 0, 90));
    // The shadow is drawn 2 px right and 3 px down at alpha 90, before the white title covers most
    // of it.
    p.drawText(titleBox.translated(2, 3), Qt::AlignCenter, QStringLiteral("Quenlide"));
    p.setPen(Qt::white);
    p.drawText(titleBox, Qt::AlignCenter, QStringLiteral("Quenlide"));

    QFont subtitle(family);
    subtitle.setPixelSize(16);
    p.setFont(subtitle);
    p.setPen(QColor(0xc9, 0xd6, 0xff));
    p.drawText(QRectF(0, 196, kSplashWidth, 24), Qt::AlignCenter,
               QStringLiteral("WMV to MP4 batch converter"));

    QFont version(family);
    version.setPixelSize(11);
    p.setFont(version);
    p.setPen(QColor(0xff, 0xb3, 0x2e));
    p.drawText(QRectF(0, 226, kSplashWidth, 18), Qt::AlignCenter,
               QStringLiteral("Version %1").arg(QStringLiteral(QUENLIDE_VERSION)));
    p.end();
    return image;
}

int writeCursor(const QString &path)
{
    QPoint hotspot;
    const QImage hand = renderHandPointer(&hotspot);
    if (!makeParentFolder(path))
        return 1;
    if (!writeCursorFile(path, hand, hotspot)) {
        fail(QStringLiteral("cannot write %1").arg(path));
        return 1;
    }
    return 0;
}

int writeSplash(const QString &path)
{
    // Without a font the title would silently vanish from the picture.
    if (QFontDatabase::families().isEmpty()) {
        fail(QStringLiteral("no fonts available to draw the splash picture"));
        return 1;
    }
    return savePng(renderSplash(), path) ? 0 : 1;
}

int writeIcons(const QString &folder)
{
    // %2 fills both dimensions, e.g. DIR/hicolor/48x48/apps/quenlide.png. The loop stops at the
    // first failure, and sizes already written stay.
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        const QString path =
            QStringLiteral("%1/hicolor/%2x%2/apps/quenlide.png").arg(folder).arg(size);
        if (!savePng(renderApplicationIcon(size), path))
            return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    // A QGuiApplication is needed before QPainter can draw text or the font database can be
    // queried.
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Usage errors and unknown modes exit with 2; failures while writing exit with 1.
    if (args.size() != 3) {
        fail(
            QStringLiteral("usage: quenlide-artgen cursor FILE.CUR | splash FILE.png | icons DIR"));
        return 2;
    }
    const QString &mode = args.at(1);
    const QString &target = args.at(2);
    if (mode == QLatin1String("cursor"))
        return writeCursor(target);
    if (mode == QLatin1String("splash"))
        return writeSplash(target);
    if (mode == QLatin1String("icons"))
        return writeIcons(target);
    fail(QStringLiteral("unknown mode '%1'").arg(mode));
    return 2;
}
