#pragma once

#include "platform/seams.h"

#include <QList>
#include <QStringList>
#include <QUrl>
#include <functional>

// Scripted stand-ins for the seams: each records its calls and answers from a queue.

class FakeMessageBoxes final : public MessageBoxes {
public:
    MessageAnswer show(const MessageRequest &request) override;

    QList<MessageRequest> shown;
    QList<MessageAnswer> answers;                       // used in order; then the default button
    std::function<void(const MessageRequest &)> onShow; // runs while the box is "open"

    QStringList texts() const;
};

class FakeTextPrompt final : public TextPrompt {
public:
    struct Call {
        QString prompt;
        QString title;
        QString defaultText;
    };
    QString ask(QWidget *parent, const QString &prompt, const QString &title,
                const QString &defaultText) override;

    QList<Call> calls;
    QStringList answers; // used in order; then "" (cancel)
};

class FakeFileDialog final : public FileDialog {
public:
    struct Call {
        QString title;
        QString filter;
    };
    QStringList openFiles(QWidget *parent, const QString &title, const QString &filter) override;

    QList<Call> calls;
    QList<QStringList> answers; // used in order; then nothing (cancel)
};

class FakeFolderPicker final : public FolderPicker {
public:
    QString pickFolder(QWidget *parent, const QString &title) override;

    QStringList titles;
    QStringList answers; // used in order; then "" (cancel)
    std::function<void()> onPick;
};

class FakeDesktopOpener final : public DesktopOpener {
public:
    void open(const QUrl &url) override { opened.append(url); }

    QList<QUrl> opened;
};

class FakeRandom final : public RandomSource {
public:
    void seedFromTimeOfDay() override { ++seeds; }
    double next() override;

    QList<double> values; // used in order; then `fallback`
    double fallback = 0.5;
    int seeds = 0;
};

class FakeClock final : public Clock {
public:
    qint64 monotonicMs() override;

    qint64 now = 0;
    qint64 advancePerRead = 0; // lets waits on the clock finish without real time passing
};

class FakeSeams {
public:
    Seams seams() { return Seams{messages, prompt, files, folders, desktop, random, clock}; }
    AppContext context(const QString &programFolder) { return AppContext{seams(), programFolder}; }

    FakeMessageBoxes messages;
    FakeTextPrompt prompt;
    FakeFileDialog files;
    FakeFolderPicker folders;
    FakeDesktopOpener desktop;
    FakeRandom random;
    FakeClock clock;
};
