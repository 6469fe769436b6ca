#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

class QWidget;

// The few things a test cannot drive for real: modal boxes and dialogs, the desktop opener,
// the random source and the clock. Windows receive them through their constructors.

enum class MessageIcon { None, Information, Warning, Critical, Question };
enum class MessageButtons { Ok, YesNo };
enum class MessageAnswer { Ok, Yes, No };

struct MessageRequest {
    QWidget *parent = nullptr;
    QString text;
    QString title;
    MessageButtons buttons = MessageButtons::Ok;
    MessageIcon icon = MessageIcon::None;
    MessageAnswer defaultButton = MessageAnswer::Ok;
    QString details; // shown on request below the text; "" for none
};

class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;
    // Application-modal; returns the button pressed.
    virtual MessageAnswer show(const MessageRequest &request) = 0;
};

// A box with the program's title, `text`, `icon`, `details` and an OK button; returns once it
// is dismissed.
inline void showPlainMessage(MessageBoxes &messages, QWidget *parent, const QString &text,
                             MessageIcon icon, const QString &details = QString())
{
    MessageRequest request;
    request.parent = parent;
    request.text = text;
    request.title = QStringLiteral("Quenlide");
    request.buttons = MessageButtons::Ok;
    request.icon = icon;
    request.details = details;
    messages.show(request);
}

class TextPrompt {
public:
    virtual ~TextPrompt() = default;
    // Returns the answer, or the empty text when the user cancelled.
    virtual QString ask(QWidget *parent, const QString &prompt, const QString &title,
                        const QString &defaultText) = 0;
};

class FileDialog {
public:
    virtual ~FileDialog() = default;
    // Multi-selection open dialog; full paths in the dialog's order, none when cancelled.
    virtual QStringList openFiles(QWidget *parent, const QString &title, const QString &filter) = 0;
};

class FolderPicker {
public:
    virtual ~FolderPicker() = default;
    // A file-system folder, or the empty text when cancelled.
    virtual QString pickFolder(QWidget *parent, const QString &title) = 0;
};

class DesktopOpener {
public:
    virtual ~DesktopOpener() = default;
    // Hands a web address or a local folder to the desktop; never waits for it.
    virtual void open(const QUrl &url) = 0;
};

class RandomSource {
public:
    virtual ~RandomSource() = default;
    // Mixes the time of day into the generator's state (it does not restart the sequence).
    virtual void seedFromTimeOfDay() = 0;
    // A uniform number in [0, 1).
    virtual double next() = 0;
};

class Clock {
public:
    virtual ~Clock() = default;
    // Milliseconds on a clock that never jumps.
    virtual qint64 monotonicMs() = 0;
};

struct Seams {
    MessageBoxes &messages;
    TextPrompt &prompt;
    FileDialog &files;
    FolderPicker &folders;
    DesktopOpener &desktop;
    RandomSource &random;
    Clock &clock;
};

// What every window is handed: the seams and the folder whose files stand beside the program.
struct AppContext {
    Seams seams;
    QString programFolder;
};
