#include "widgets/windowcontrols.h"

#include <QHeaderView>
#include <QPushButton>

QPushButton *makeWindowButton(QWidget *parent, const char *name, const QString &caption)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    button->setAutoDefault(true);
    return button;
}

void ColumnRescaler::rescale(QHeaderView *header, double dpi)
{
    if (m_dpi > 0 && dpi != m_dpi)
        header->resizeSection(0, qRound(header->sectionSize(0) * dpi / m_dpi));
    m_dpi = dpi;
}
