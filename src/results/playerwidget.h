#pragma once

#include <QString>
#include <QWidget>

class QMediaPlayer;

// The embedded player: picture, sound and its own transport controls.
class PlayerWidget : public QWidget {
    Q_OBJECT

public:
    explicit PlayerWidget(QWidget *parent = nullptr);

    // Opens the file and starts playing it; "" unloads the clip and releases the file.
    void setURL(const QString &path);
    QString URL() const { return m_url; }
    void stop();

    QMediaPlayer *mediaPlayer() const { return m_player; }

private:
    QString m_url;
    QMediaPlayer *m_player = nullptr;
};
