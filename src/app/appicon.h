#pragma once

#include <QIcon>
#include <QImage>

QImage renderApplicationIcon(int size);
QIcon applicationIcon();
