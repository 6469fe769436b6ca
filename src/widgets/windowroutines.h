#pragma once

#include <QCursor>
#include <QObject>
#include <QPointer>
#include <optional>

class QWidget;

// Centres a window (frame included) on its screen; a window larger than the screen gets a
// negative offset. A window not yet framed by the window manager is centred again, frame
// included, once its frame is there. Where windows can't be placed (Wayland) it does nothing.
void CentreForm(QWidget *window);

// Gives the window and its option buttons, check boxes, frames and labels the button-face colour.
void ApplySystemColours(QWidget *window);

// The window's layout unit: pixels from twips at the screen's logical DPI.
double windowDpi(const QWidget *window);

// Pointer values of a window: 0 default, 11 hourglass, 99 the custom hand pointer.
enum PointerValue : int { PointerDefault = 0, PointerHourglass = 11, PointerCustom = 99 };

// A window's pointer value and its custom pointer picture. Mouse moves over the window's controls
// set the value, but never replace the hourglass of a running operation.
class WindowPointer : public QObject {
    Q_OBJECT

public:
    explicit WindowPointer(QWidget *window);

    int value() const { return m_value; }
    void setValue(int value);
    void setCustomCursor(const QCursor &cursor);
    // Loads the custom pointer picture from a cursor file when it exists and can be read.
    void loadCustomCursor(const QString &path);
    bool hasCustomCursor() const { return m_custom.has_value(); }

    // Mouse-moves over `control` apply the pointer rule with `onMove` (0 or 99).
    void watch(QWidget *control, int onMove);

    // The pointer rule.
    void mouseMoved(int onMove);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void apply();

    QPointer<QWidget> m_window;
    int m_value = PointerDefault;
    std::optional<QCursor> m_custom;
};
