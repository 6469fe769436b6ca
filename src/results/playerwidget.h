#pragma once

#include <QMediaDevices>
#include <QString>
#include <QWidget>

class PlayerControls;
class QAudioOutput;
class QMediaPlayer;
class QVideoWidget;

// The embedded player: picture, sound and its own transport controls. Assigning a file starts
// its playback; errors show in the controls, never in a dialog.
class PlayerWidget : public QWidget {
    Q_OBJECT

public:
    explicit PlayerWidget(QWidget *parent = nullptr);

    // Opens the file and starts playing it; "" unloads the clip and releases the file.
    void setURL(const QString &path);
    QString URL() const { return m_url; }
    void stop();
    // Unloads the clip and stops, as setURL("") and stop() do, without holding up the window;
    // emits released() when done, at once or a moment later.
    void release();

    QMediaPlayer *mediaPlayer() const { return m_player; }
    QAudioOutput *audioOutput() const { return m_audio; }
    QVideoWidget *videoWidget() const { return m_video; }
    // The area the picture shows in; black while there is no picture.
    QWidget *pictureArea() const { return m_pictureArea; }
    PlayerControls *controls() const { return m_controls; }
    // True while sound goes to an audio device.
    bool hasAudio() const;
    // The last error the player reported for the current clip; empty when none.
    QString errorText() const { return m_error; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    void released();

private:
    void setError(const QString &text);
    void attachAudio();
    // Whether the picture is wanted: from the start, so that it is ready for the first frame,
    // and from each first frame until the player stops. It is on screen only while the area
    // beneath has been painted since that area was last shown.
    void showPicture(bool shown);

    QString m_url;
    QString m_error;
    QMediaPlayer *m_player = nullptr;
    QAudioOutput *m_audio = nullptr;
    QWidget *m_pictureArea = nullptr;
    QVideoWidget *m_video = nullptr;
    bool m_pictureWanted = true;
    bool m_areaPainted = false;
    PlayerControls *m_controls = nullptr;
    QMediaDevices m_devices;
};
