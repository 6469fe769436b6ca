#pragma once

#include "platform/services.h"

#include <QLineF>
#include <QRectF>
#include <QTimer>
#include <QWidget>
#include <array>

class QCheckBox;
class QLabel;

// The start-up picture window: the first picture of "Splash" beside the program, shown for four
// seconds with a "Hide this at next startup" box. Positions and sizes are kept in twips.
class SplashWindow : public QWidget {
    Q_OBJECT

public:
    explicit SplashWindow(const AppContext &context, QWidget *parent = nullptr);
    ~SplashWindow() override;

    // Shows the splash and returns; finished() follows once it has been shown for its full time
    // and hidden again, or at once, before this returns, when it is turned off or has no usable
    // picture. Only the first call does anything.
    void SplashShow();
    // Ends a splash in progress at once: hidden for good, and finished() does not follow.
    void cutShort();

    // Line1 (left), Line2 (top), Line3 (right), Line4 (bottom), end points in twips; n is 1 to 4.
    QLineF lineTwips(int n) const;
    QRectF image1Twips() const { return m_image1Twips; }
    QRectF check1Twips() const { return m_check1Twips; }

    QLabel *Image1 = nullptr;
    QCheckBox *Check1 = nullptr;

signals:
    void finished();

private:
    // Reads the setting and the picture and lays the window out; false when nothing is to show.
    bool loadPicture();
    // Starts the wait; the event loop runs meanwhile, so the check box stays live.
    void WaitProcessingEvents(double seconds);
    void checkWait();
    void Check1_Click(bool checked);
    void placeControls();

    AppContext m_context;
    bool m_asked = false;
    QTimer m_waitTimer;
    qint64 m_waitStartMs = 0;
    double m_waitMs = 0;
    QRectF m_image1Twips;
    QRectF m_check1Twips;
    std::array<QLineF, 4> m_linesTwips;
    std::array<QWidget *, 4> m_lines{};
};
