#include "splash/splashwindow.h"

#include "settings/quenlideerror.h"
#include "settings/settings.h"
#include "splash/splashsource.h"
#include "util/fileutil.h"
#include "util/twips.h"
#include "widgets/accessaids.h"
#include "widgets/windowroutines.h"

#include <QCheckBox>
#include <QImageReader>
#include <QLabel>
#include <QLocale>
#include <QPixmap>
#include <QSignalBlocker>
#include <algorithm>
#include <cmath>

namespace {

constexpr double kExtraBandTwips = 300;  // white band below the picture
constexpr double kCheckGapTwips = 20;    // check box bottom above the window's bottom edge
constexpr double kBorderInsetTwips = 10; // right and bottom lines inside the window's edges
constexpr double kLineReachTwips = 10000;
constexpr double kDisplaySeconds = 4;
constexpr qint64 kPollSliceMs = 50;

} // namespace

SplashWindow::SplashWindow(const AppContext &context, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), m_context(context)
{
    setObjectName(QStringLiteral("Splash"));
    // The background is always white, so text and lines are always black, whatever the theme.
    QPalette colours = palette();
    colours.setColor(QPalette::Window, Qt::white);
    colours.setColor(QPalette::WindowText, Qt::black);
    setPalette(colours);
    setAutoFillBackground(true);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    markDecorative(Image1);

    // Lines sit above the picture, the check box above the lines.
    for (int i = 0; i < 4; ++i) {
        auto *line = new QWidget(this);
        line->setObjectName(QStringLiteral("Line%1").arg(i + 1));
        QPalette ink = line->palette();
        ink.setColor(QPalette::Window, Qt::black);
        line->setPalette(ink);
        line->setAutoFillBackground(true);
        line->setAttribute(Qt::WA_TransparentForMouseEvents);
        markDecorative(line);
        m_lines[i] = line;
    }

    Check1 = new PressedByEnter<QCheckBox>(tr("Hide this at next startup"), this);
    Check1->setObjectName(QStringLiteral("Check1"));
    Check1->setFont(QFont(QStringLiteral("Arial"), 9, QFont::Bold));
    // Buttons fill with the button colour; this box shares the window's white.
    Check1->setBackgroundRole(QPalette::Window);
    Check1->setAutoFillBackground(true);
    m_check1Twips = QRectF(120, 0, 4215, 375);
    connect(Check1, &QCheckBox::clicked, this, &SplashWindow::Check1_Click);

    m_waitTimer.setSingleShot(true);
    m_waitTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_waitTimer, &QTimer::timeout, this, &SplashWindow::checkWait);

    placeControls();
}

SplashWindow::~SplashWindow() = default;

QLineF SplashWindow::lineTwips(int n) const
{
    return n >= 1 && n <= 4 ? m_linesTwips[n - 1] : QLineF();
}

void SplashWindow::SplashShow()
{
    // Once per program: after its four seconds the splash stays hidden for good.
    if (m_asked)
        return;
    m_asked = true;
    if (!loadPicture()) {
        emit finished();
        return;
    }
    // Centred before it shows as well, so it does not flash up in a corner first.
    CentreForm(this);
    show();
    CentreForm(this);
    WaitProcessingEvents(kDisplaySeconds);
}

bool SplashWindow::loadPicture()
{
    const QString showAgain = ReadSetting(QStringLiteral("ShowAgain"), 0);
    if (!splashTurnedOn(showAgain, QLocale::system()))
        return false;

    const QString picturePath = splashPicturePath(m_context.programFolder);
    if (picturePath.isEmpty() || !FileExists(picturePath))
        return false;

    setWindowTitle(QStringLiteral("Quenlide"));

    // A file that is no picture we can read leaves the start-up without a splash.
    QImageReader reader(picturePath);
    reader.setAutoTransform(true);
    const QImage picture = reader.read();
    if (picture.isNull())
        return false;
    Image1->setPixmap(QPixmap::fromImage(picture));

    const double dpi = windowDpi(this);
    const double width = pixelsToTwips(picture.width(), dpi);
    const double height = pixelsToTwips(picture.height(), dpi) + kExtraBandTwips;
    m_image1Twips = QRectF(0, 0, width, height);
    m_check1Twips.moveTop(height - m_check1Twips.height() - kCheckGapTwips);
    m_linesTwips = {
        QLineF(0, 0, 0, kLineReachTwips), QLineF(0, 0, kLineReachTwips, 0),
        QLineF(width - kBorderInsetTwips, 0, width - kBorderInsetTwips, kLineReachTwips),
        QLineF(0, height - kBorderInsetTwips, kLineReachTwips, height - kBorderInsetTwips)};
    placeControls();
    return true;
}

void SplashWindow::cutShort()
{
    m_waitTimer.stop();
    hide();
}

void SplashWindow::WaitProcessingEvents(double seconds)
{
    m_waitStartMs = m_context.services.clock.monotonicMs();
    m_waitMs = seconds * 1000.0;
    m_waitTimer.start(0);
}

void SplashWindow::checkWait()
{
    const qint64 elapsed = m_context.services.clock.monotonicMs() - m_waitStartMs;
    const double remaining = m_waitMs - static_cast<double>(elapsed);
    if (remaining <= 0) {
        // Hidden for the rest of the program's life.
        hide();
        emit finished();
        return;
    }
    // Looked at again after a short slice: the clock does not jump, so the wait always ends.
    m_waitTimer.start(std::min<qint64>(kPollSliceMs, static_cast<qint64>(std::ceil(remaining))));
}

void SplashWindow::Check1_Click(bool checked)
{
    try {
        WriteSetting(QStringLiteral("ShowAgain"),
                     checked ? QStringLiteral("1") : QStringLiteral("0"));
    } catch (const QuenlideError &error) {
        // The box must not claim a choice the store did not take; the splash goes on as usual.
        {
            const QSignalBlocker quiet(Check1);
            Check1->setChecked(!checked);
        }
        showPlainMessage(m_context.services.messages, this, error.description(),
                         MessageIcon::Warning);
    }
}

void SplashWindow::placeControls()
{
    const double dpi = windowDpi(this);
    setFixedSize(twipsToPixels(m_image1Twips.width(), dpi),
                 twipsToPixels(m_image1Twips.height(), dpi));
    Image1->setGeometry(twipsRect(m_image1Twips.x(), m_image1Twips.y(), m_image1Twips.width(),
                                  m_image1Twips.height(), dpi));
    Check1->setGeometry(twipsRect(m_check1Twips.x(), m_check1Twips.y(), m_check1Twips.width(),
                                  m_check1Twips.height(), dpi));
    // Lines are one pixel wide and only ever run straight across or straight down. Each end
    // lies in the pixel that holds its point: rounding could push a line ten twips inside the
    // edge out of the window where a pixel is more than twenty twips.
    auto pixelOf = [dpi](double twips) {
        return static_cast<int>(std::floor(twips * dpi / kTwipsPerInch + 1e-9));
    };
    for (int i = 0; i < 4; ++i) {
        const QLineF &line = m_linesTwips[i];
        const int left = pixelOf(std::min(line.x1(), line.x2()));
        const int right = pixelOf(std::max(line.x1(), line.x2()));
        const int top = pixelOf(std::min(line.y1(), line.y2()));
        const int bottom = pixelOf(std::max(line.y1(), line.y2()));
        m_lines[i]->setGeometry(left, top, right - left + 1, bottom - top + 1);
    }
}
