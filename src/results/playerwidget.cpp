#include "results/playerwidget.h"

#include "results/playercontrols.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QEvent>
#include <QMediaPlayer>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QVideoFrame>
#include <QVideoSink>
#include <QVideoWidget>

PlayerWidget::PlayerWidget(QWidget *parent)
    : QWidget(parent), m_player(new QMediaPlayer(this)), m_audio(new QAudioOutput(this)),
      m_pictureArea(new QWidget(this)), m_video(new QVideoWidget(m_pictureArea)),
      m_controls(new PlayerControls(this))
{
    // The picture is a native window of its own. Put on screen with its window, it would show
    // what was on screen there before until the media back end first draws into it; so it goes
    // on screen only once the area beneath has been painted black, as letterboxing is.
    m_pictureArea->setObjectName(QStringLiteral("pictureArea"));
    m_pictureArea->setAutoFillBackground(true);
    QPalette black = m_pictureArea->palette();
    black.setColor(QPalette::Window, Qt::black);
    m_pictureArea->setPalette(black);
    auto *pictureLayout = new QVBoxLayout(m_pictureArea);
    pictureLayout->setContentsMargins(0, 0, 0, 0);
    pictureLayout->addWidget(m_video);
    m_video->hide();
    m_pictureArea->installEventFilter(this);

    m_video->setAspectRatioMode(Qt::KeepAspectRatio);
    m_video->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_player->setVideoOutput(m_video);
    m_audio->setVolume(m_controls->volume() / 100.0f);
    attachAudio();
    connect(&m_devices, &QMediaDevices::audioOutputsChanged, this, &PlayerWidget::attachAudio);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(m_pictureArea, 1);
    layout->addWidget(m_controls);

    connect(m_controls, &PlayerControls::play, m_player, &QMediaPlayer::play);
    connect(m_controls, &PlayerControls::pause, m_player, &QMediaPlayer::pause);
    connect(m_controls, &PlayerControls::stop, m_player, &QMediaPlayer::stop);
    connect(m_controls, &PlayerControls::seek, m_player, &QMediaPlayer::setPosition);
    connect(m_controls, &PlayerControls::changeVolume, this,
            [this](int volume) { m_audio->setVolume(volume / 100.0f); });

    connect(m_player, &QMediaPlayer::playbackStateChanged, m_controls, &PlayerControls::setState);
    // Stopped, by Stop, at the end of the clip or for another clip, the player shows nothing;
    // at the end the back end would keep the last frame.
    connect(m_player, &QMediaPlayer::playbackStateChanged, this,
            [this](QMediaPlayer::PlaybackState state) {
                if (state == QMediaPlayer::StoppedState)
                    showPicture(false);
            });
    connect(m_video->videoSink(), &QVideoSink::videoFrameChanged, this,
            [this](const QVideoFrame &frame) {
                if (frame.isValid())
                    showPicture(true);
            });
    connect(m_player, &QMediaPlayer::durationChanged, m_controls, &PlayerControls::setDuration);
    connect(m_player, &QMediaPlayer::positionChanged, m_controls, &PlayerControls::setPosition);
    connect(m_player, &QMediaPlayer::errorOccurred, this,
            [this](QMediaPlayer::Error error, const QString &text) {
                if (error != QMediaPlayer::NoError)
                    setError(text.isEmpty() ? tr("The file cannot be played.") : text);
            });
}

void PlayerWidget::setURL(const QString &path)
{
    m_url = path;
    setError(QString());
    if (path.isEmpty()) {
        // An empty source closes the clip, so the work file is no longer held open.
        m_player->setSource(QUrl());
        return;
    }
    m_player->setSource(QUrl::fromLocalFile(path));
    m_player->play();
}

bool PlayerWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_pictureArea && event->type() == QEvent::Hide) {
        m_areaPainted = false;
        m_video->hide();
    } else if (watched == m_pictureArea && event->type() == QEvent::Paint && !m_areaPainted) {
        m_areaPainted = true;
        // Once this painting has reached the screen.
        QMetaObject::invokeMethod(
            this, [this] { showPicture(m_pictureWanted); }, Qt::QueuedConnection);
    }
    return QWidget::eventFilter(watched, event);
}

void PlayerWidget::showPicture(bool shown)
{
    m_pictureWanted = shown;
    m_video->setVisible(shown && m_areaPainted);
}

void PlayerWidget::attachAudio()
{
    // Some media back ends hold the picture still while an audio output has no device to play
    // to (no sound server, a headless session); without one the clip plays silently instead.
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull()) {
        m_player->setAudioOutput(nullptr);
        return;
    }
    m_audio->setDevice(device);
    m_player->setAudioOutput(m_audio);
}

bool PlayerWidget::hasAudio() const
{
    return m_player->audioOutput() != nullptr;
}

void PlayerWidget::stop()
{
    m_player->stop();
}

void PlayerWidget::release()
{
    const auto unload = [this] {
        setURL(QString());
        stop();
        emit released();
    };
    if (m_player->playbackState() != QMediaPlayer::PlayingState) {
        unload();
        return;
    }
    // Unloading a clip that plays makes the media back end wait, up to a second, for a picture
    // this thread has yet to take. Paused first, and given a moment of free event loop to hand
    // over its last picture, the clip unloads at once.
    constexpr int kSettleMs = 50;
    m_player->pause();
    QTimer::singleShot(kSettleMs, this, unload);
}

void PlayerWidget::setError(const QString &text)
{
    m_error = text;
    m_controls->showError(text);
}
