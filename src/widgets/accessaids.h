#pragma once

#include <QColor>
#include <QIcon>
#include <QKeyEvent>
#include <QTreeView>
#include <initializer_list>

class QPalette;
class QWidget;

// A button that Enter and keypad Enter press when it has the focus, as Space does. Push buttons
// do this through their auto-default; Qt gives the other kinds (check boxes, tool buttons) none.
template <typename Button> class PressedByEnter : public Button {
public:
    using Button::Button;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
        if (!enter || (event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
            Button::keyPressEvent(event);
            return;
        }
        // Held down, Enter would click again and again; Space clicks once too.
        if (!event->isAutoRepeat())
            this->click();
    }
};

// Tab moves through `widgets` in the order given.
void setTabChain(std::initializer_list<QWidget *> widgets);

// Keeps a purely decorative widget (a picture, a drawn line) out of the accessibility tree, so
// screen readers do not announce an unnamed image. Call it before the parent is first seen by
// assistive technology.
void markDecorative(QWidget *decoration);

// The colour of a keyboard-focus frame: the palette's highlight, or its text colour where the
// highlight stands out less than 3:1 against the base.
QColor focusFrameColour(const QPalette &palette);

// Contrast ratio of two colours, 1 to 21, as accessibility guidelines measure it.
double contrastRatio(const QColor &a, const QColor &b);

// `icon` with every visible pixel painted in the palette's button text colour (greyed when
// disabled), so it stays visible on dark and light button faces alike.
QIcon iconInButtonText(const QIcon &icon, const QPalette &palette);

// Height in pixels that a window's client area may take on its screen's available area. The
// frame counts with a title bar's height while the window manager has not framed it yet.
int availableClientHeight(const QWidget *window);

// Of `excess` pixels too tall, how many a part `height` high gives up while it keeps `minimum`.
int heightToGiveUp(int excess, int height, int minimum);

// A tree view that shows keyboard focus as a frame in the highlight colour around its rows
// area, also when it has no rows.
class FocusFramedTreeView : public QTreeView {
public:
    using QTreeView::QTreeView;

protected:
    void paintEvent(QPaintEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
};
