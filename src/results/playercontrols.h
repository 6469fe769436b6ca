#pragma once

#include <QMediaPlayer>
#include <QWidget>

class QLabel;
class QSlider;
class QToolButton;

// The transport controls under the picture: play/pause, stop, a seek slider with elapsed and
// total time, and the volume. They only emit requests and show what the player reports. The
// media keys (play/pause, stop) work while their window is active.
class PlayerControls : public QWidget {
    Q_OBJECT

public:
    explicit PlayerControls(QWidget *parent = nullptr);

    QToolButton *playButton() const { return m_playButton; }
    QToolButton *stopButton() const { return m_stopButton; }
    QSlider *seekSlider() const { return m_seekSlider; }
    QSlider *volumeSlider() const { return m_volumeSlider; }
    QLabel *timeLabel() const { return m_timeLabel; }
    // 0 to 100.
    int volume() const;

public slots:
    void setState(QMediaPlayer::PlaybackState state);
    void setDuration(qint64 ms);
    void setPosition(qint64 ms);
    void setVolume(int volume);
    // Shown in place of the times; the player never opens a dialog of its own.
    void showError(const QString &text);

signals:
    void play();
    void pause();
    void stop();
    void seek(qint64 ms);
    void changeVolume(int volume);

protected:
    void changeEvent(QEvent *event) override;

private:
    // The buttons, the sliders and the media keys.
    void connectControls();
    void playClicked();
    void updateTimeLabel();
    void updateIcons();

    QToolButton *m_playButton = nullptr;
    QToolButton *m_stopButton = nullptr;
    QSlider *m_seekSlider = nullptr;
    QLabel *m_timeLabel = nullptr;
    QLabel *m_volumeIcon = nullptr;
    QSlider *m_volumeSlider = nullptr;
    QMediaPlayer::PlaybackState m_state = QMediaPlayer::StoppedState;
    qint64 m_duration = 0;
    qint64 m_position = 0;
    QString m_error;
};

// "m:ss", or "h:mm:ss" from one hour on.
QString formatPlayerTime(qint64 ms);
