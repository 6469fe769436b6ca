#include "splash/splash.h"

Splash::Splash(const AppContext &context, QWidget *parent)
    : QWidget(parent, Qt::FramelessWindowHint), m_context(context)
{
}

void Splash::SplashShow() {}
