#pragma once

#include "platform/seams.h"

#include <QLineF>
#include <QRectF>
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

    // Shows the splash for its full time and hides it again; returns at once when it is turned
    // off, has no usable picture, or was already asked for once.
    void SplashShow();

    // Line1 (left), Line2 (top), Line3 (right), Line4 (bottom), end points in twips; n is 1 to 4.
    QLineF lineTwips(int n) const;
    QRectF image1Twips() const { return m_image1Twips; }
    QRectF check1Twips() const { return m_check1Twips; }

    QLabel *Image1 = nullptr;
    QCheckBox *Check1 = nullptr;

private:
    void WaitProcessingEvents(double seconds);
    void Check1_Click(bool checked);
    void placeControls();

    AppContext m_context;
    bool m_asked = false;
    QRectF m_image1Twips;
    QRectF m_check1Twips;
    std::array<QLineF, 4> m_linesTwips;
    std::array<QWidget *, 4> m_lines{};
};
