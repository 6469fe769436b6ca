#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>

class QWidget;

// What the windows ask of the world around the program: modal boxes and dialogs, the desktop
// opener, the random source and the clock, the few things a test cannot drive for real and so
// stands in for. Windows receive them through their constructors.
//
// Boxes and dialogs open and return at once; what comes after them runs from their answer, so
// no caller is ever suspended inside a loop of its own while the program goes on around it. An
// answer is not given once the box's parent is gone.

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
    // Application-modal. Boxes show one at a time, in the order they were opened; `answered`
    // gets the button pressed.
    virtual void open(const MessageRequest &request,
                      std::function<void(MessageAnswer)> answered = {}) = 0;
};

// A box with the program's title, `text`, `icon`, `details` and an OK button.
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
    messages.open(request);
}

class TextPrompt {
public:
    virtual ~TextPrompt() = default;
    // `answered` gets the text, or the empty text when the user cancelled.
    virtual void ask(QWidget *parent, const QString &prompt, const QString &title,
                     const QString &defaultText, std::function<void(const QString &)> answered) = 0;
};

class FileDialog {
public:
    virtual ~FileDialog() = default;
    // Multi-selection open dialog; `chosen` gets full paths in the dialog's order, none when
    // cancelled.
    virtual void openFiles(QWidget *parent, const QString &title, const QString &filter,
                           std::function<void(const QStringList &)> chosen) = 0;
};

class FolderPicker {
public:
    virtual ~FolderPicker() = default;
    // `picked` gets a file-system folder, or the empty text when cancelled.
    virtual void pickFolder(QWidget *parent, const QString &title,
                            std::function<void(const QString &)> picked) = 0;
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

struct Services {
    MessageBoxes &messages;
    TextPrompt &prompt;
    FileDialog &files;
    FolderPicker &folders;
    DesktopOpener &desktop;
    RandomSource &random;
    Clock &clock;
};

// What every window is handed: the services and the folder whose files stand beside the program.
struct AppContext {
    Services services;
    QString programFolder;
};
