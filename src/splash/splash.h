#pragma once

#include "platform/seams.h"

#include <QWidget>

// The start-up picture window.
class Splash : public QWidget {
    Q_OBJECT

public:
    explicit Splash(const AppContext &context, QWidget *parent = nullptr);

    // Shows the splash for its full time and hides it again; returns at once when it is off.
    void SplashShow();

private:
    AppContext m_context;
};
