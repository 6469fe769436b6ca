/*
 * Turns button clicks, seek-slider moves and media keys into play, pause, stop, seek and volume
 * signals, and redraws itself only from what arrives through setState, setDuration, setPosition
 * and showError. The last state reported, m_state, decides whether the single play button asks to
 * pause or to play and which icon it shows. Positions travel in milliseconds while the seek slider
 * counts whole seconds, so values are divided by 1000 on the way in and multiplied by 1000 on the
 * way out. An error text, once set, replaces the times until an empty text clears it.
 */
#include "results/playercontrols.h"

#include "widgets/accessaids.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QShortcut>
#include <QSlider>
#include <QStyle>
#include <QToolButton>

QString formatPlayerTime(qint64 ms)
{
    // Negative input counts as zero, so it reads "0:00". For example, 3725000 ms gives 3725 s, h =
    // 1, m = 2, s = 5, and the result is "1:02:05"; 65000 ms gives "1:05".
    const qint64 seconds = qMax<qint64>(0, ms) / 1000;
    const qint64 h = seconds / 3600;
    // Minutes wrap at 60 because the hours take the rest; without hours the minutes stay unpadded.
    const qint64 m = (seconds / 60) % 60;
    const qint64 s = seconds % 60;
    if (h > 0)
        return QStringLiteral("%1:%2:%3")
            .arg(h)
            .arg(m, 2, 10, QLatin1Char('0'))
            .arg(s, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1:%2").arg(m).arg(s, 2, 10, QLatin1Char('0'));
}

PlayerControls::PlayerControls(QWidget *parent) : QWidget(parent)
{
    m_playButton = new PressedByEnter<QToolButton>(this);
    m_playButton->setObjectName(QStringLiteral("playButton"));
    m_playButton->setToolTip(tr("Play"));
    m_playButton->setAccessibleName(tr("Play"));

    m_stopButton = new PressedByEnter<QToolButton>(this);
    m_stopButton->setObjectName(QStringLiteral("stopButton"));
    m_stopButton->setToolTip(tr("Stop"));
    m_stopButton->setAccessibleName(tr("Stop"));
    // Stays disabled until setState reports a state other than Stopped.
    m_stopButton->setEnabled(false);

    m_seekSlider = new QSlider(Qt::Horizontal, this);
    m_seekSlider->setObjectName(QStringLiteral("seekSlider"));
    // An empty range until setDuration sets the maximum in seconds.
    m_seekSlider->setRange(0, 0);
    m_seekSlider->setAccessibleName(tr("Position"));

    m_timeLabel = new QLabel(this);
    m_timeLabel->setObjectName(QStringLiteral("timeLabel"));

    m_volumeIcon = new QLabel(this);
    m_volumeIcon->setObjectName(QStringLiteral("volumeIcon"));
    markDecorative(m_volumeIcon);

    m_volumeSlider = new QSlider(Qt::Horizontal, this);
    m_volumeSlider->setObjectName(QStringLiteral("volumeSlider"));
    m_volumeSlider->setRange(0, 100);
    // The starting volume, read back through volume() before any player reports one.
    m_volumeSlider->setValue(50);
    m_volumeSlider->setFixedWidth(80);
    m_volumeSlider->setToolTip(tr("Volume"));
    m_volumeSlider->setAccessibleName(tr("Volume"));
    // m_state is still Stopped here, so the play button starts with the Play icon.
    updateIcons();

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_playButton);
    layout->addWidget(m_stopButton);
    layout->addWidget(m_seekSlider, 1);
    layout->addWidget(m_timeLabel);
    layout->addWidget(m_volumeIcon);
    layout->addWidget(m_volumeSlider);

    connectControls();
    // Shows "0:00 / 0:00" until the player reports a position and a duration.
    updateTimeLabel();
}

void PlayerControls::connectControls()
{
    connect(m_playButton, &QToolButton::clicked, this, &PlayerControls::playClicked);
    connect(m_stopButton, &QToolButton::clicked, this, &PlayerControls::stop);
    // Dragging seeks when released; clicks and keys on the slider seek at once.
    connect(m_seekSlider, &QSlider::sliderReleased, this,
            [this] { emit seek(qint64(m_seekSlider->value()) * 1000); });
    // By the time this signal fires, sliderPosition already holds the new position but value does
    // not yet. SliderMove is skipped because dragging seeks on release instead.
    connect(m_seekSlider, &QSlider::actionTriggered, this, [this](int action) {
        if (action != QAbstractSlider::SliderMove)
            emit seek(qint64(m_seekSlider->sliderPosition()) * 1000);
    });
    connect(m_volumeSlider, &QSlider::valueChanged, this, &PlayerControls::changeVolume);

    // The usual single play/pause key arrives as "play", so it toggles as well.
    const auto mediaKey = [this](Qt::Key key, auto action) {
        // Parented to this widget, so each shortcut is deleted along with the controls.
        auto *shortcut = new QShortcut(QKeySequence(key), this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, action);
    };
    mediaKey(Qt::Key_MediaPlay, &PlayerControls::playClicked);
    mediaKey(Qt::Key_MediaTogglePlayPause, &PlayerControls::playClicked);
    mediaKey(Qt::Key_MediaPause, &PlayerControls::pause);
    mediaKey(Qt::Key_MediaStop, &PlayerControls::stop);
}

int PlayerControls::volume() const
{
    return m_volumeSlider->value();
}

void PlayerControls::setState(QMediaPlayer::PlaybackState state)
{
    m_state = state;
    const bool playing = state == QMediaPlayer::PlayingState;
    m_playButton->setToolTip(playing ? tr("Pause") : tr("Play"));
    m_playButton->setAccessibleName(m_playButton->toolTip());
    // Enabled while playing or paused, so Stop can still end a paused clip.
    m_stopButton->setEnabled(state != QMediaPlayer::StoppedState);
    updateIcons();
}

void PlayerControls::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Not before the constructor has made the controls.
    const bool made = m_volumeIcon != nullptr;
    if (made && (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange))
        updateIcons();
}

void PlayerControls::updateIcons()
{
    // Drawn in the button text colour: the style's own icons fade into a dark button face.
    const bool playing = m_state == QMediaPlayer::PlayingState;
    const QPalette &colours = palette();
    m_playButton->setIcon(iconInButtonText(
        style()->standardIcon(playing ? QStyle::SP_MediaPause : QStyle::SP_MediaPlay), colours));
    // updateIcons touches all three widgets, which is why changeEvent waits for m_volumeIcon to
    // exist.
    m_stopButton->setIcon(iconInButtonText(style()->standardIcon(QStyle::SP_MediaStop), colours));
    m_volumeIcon->setPixmap(
        iconInButtonText(style()->standardIcon(QStyle::SP_MediaVolume), colours).pixmap(16, 16));
}

void PlayerControls::setDuration(qint64 ms)
{
    m_duration = ms;
    // The fraction of a second is dropped: 90500 ms gives a maximum of 90.
    m_seekSlider->setMaximum(int(ms / 1000));
    updateTimeLabel();
}

void PlayerControls::setPosition(qint64 ms)
{
    m_position = ms;
    // Not moved while the user holds the handle, so the release seeks to where it was dragged.
    if (!m_seekSlider->isSliderDown())
        m_seekSlider->setValue(int(ms / 1000));
    updateTimeLabel();
}

void PlayerControls::setVolume(int volume)
{
    m_volumeSlider->setValue(volume);
}

void PlayerControls::showError(const QString &text)
{
    // An empty text clears the error, and the times show again.
    m_error = text;
    updateTimeLabel();
}

void PlayerControls::playClicked()
{
    // Toggles on the last state reported, not on what was last requested.
    if (m_state == QMediaPlayer::PlayingState)
        emit pause();
    else
        emit play();
}

void PlayerControls::updateTimeLabel()
{
    if (!m_error.isEmpty()) {
        // The full text would crowd out the seek slider.
        m_timeLabel->setText(tr("Cannot play"));
        m_timeLabel->setToolTip(m_error);
        return;
    }
    m_timeLabel->setToolTip(QString());
    m_timeLabel->setText(formatPlayerTime(m_position) + QStringLiteral(" / ") +
                         formatPlayerTime(m_duration));
    // The slider's own value is bare seconds; a screen reader reads the time from here.
    const QString where =
        tr("%1 of %2").arg(formatPlayerTime(m_position), formatPlayerTime(m_duration));
    // Set only when the text changes, since position reports arrive often.
    if (m_seekSlider->accessibleDescription() != where)
        m_seekSlider->setAccessibleDescription(where);
}
