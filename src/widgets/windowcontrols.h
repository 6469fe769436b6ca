#pragma once

#include <QString>

class QHeaderView;
class QPushButton;
class QWidget;

// A button of a window, named `name` for the window's handlers and tests. Enter presses it
// while it has the focus, as Space does.
QPushButton *makeWindowButton(QWidget *parent, const char *name, const QString &caption);

// Keeps a list's column the same width in twips, the width the user gave it too, when its
// window is laid out again for a screen of other dots per inch.
class ColumnRescaler {
public:
    // For each layout, with the dots per inch the window is laid out for.
    void rescale(QHeaderView *header, double dpi);

private:
    double m_dpi = 0; // of the last layout
};
