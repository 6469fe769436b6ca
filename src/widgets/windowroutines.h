#pragma once

#include <QObject>
#include <QString>
#include <initializer_list>

class QWidget;

// Centres a window (frame included) on its screen; a window larger than the screen gets a
// negative offset. A window not yet framed by the window manager is centred again, frame
// included, once its frame is there. Where windows can't be placed (Wayland) it does nothing.
void CentreForm(QWidget *window);

// Gives the window and its option buttons, check boxes, frames and labels the button-face colour.
void ApplySystemColours(QWidget *window);

// The window's layout unit: pixels from twips at the screen's logical DPI.
double windowDpi(const QWidget *window);

// Pointer values of a window: 0 default, 11 hourglass.
enum PointerValue : int { PointerDefault = 0, PointerHourglass = 11 };

// The pointer value a window's long operation sets. At 11 the hourglass shows over every window
// of the program, whatever control the mouse is over; at 0 each control shows its own pointer
// again. Each holder adds or takes back only its own hourglass, so operations that overlap keep
// it until the last of them is done.
class OperationPointer : public QObject {
public:
    explicit OperationPointer(QObject *parent = nullptr);
    ~OperationPointer() override;

    int value() const { return m_busy ? PointerHourglass : PointerDefault; }
    void setValue(int value);

private:
    bool m_busy = false;
};

// The hand pointer over `controls`, loaded from the cursor file at `path`; without a readable
// file they show the ordinary arrow.
void setHandPointer(std::initializer_list<QWidget *> controls, const QString &path);
