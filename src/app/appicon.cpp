#include "app/appicon.h"

QImage renderApplicationIcon(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::darkBlue);
    return image;
}

QIcon applicationIcon()
{
    return QIcon(QPixmap::fromImage(renderApplicationIcon(32)));
}
