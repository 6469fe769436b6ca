#include "results/playerwidget.h"

#include <QMediaPlayer>

PlayerWidget::PlayerWidget(QWidget *parent) : QWidget(parent), m_player(new QMediaPlayer(this)) {}

void PlayerWidget::setURL(const QString &path)
{
    m_url = path;
}

void PlayerWidget::stop()
{
    m_player->stop();
}
