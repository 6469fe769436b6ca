#pragma once

#include "platform/services.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QQueue>
#include <QStringList>
#include <QUrl>
#include <functional>

// Scripted stand-ins for the services: each records its calls, runs its hook and takes its scripted
// answer as the box or dialog opens, and gives the answer later, from the event loop, as a user
// would: one at a time, in the order opened, and not once its parent has gone.

class FakeAnswers {
public:
    void later(QWidget *parent, std::function<void()> answer);
    bool pending() const { return !m_waiting.isEmpty(); }

private:
    void answerNext();

    struct Waiting {
        bool hadParent;
        QPointer<QWidget> parent;
        std::function<void()> answer;
    };
    QQueue<Waiting> m_waiting;
    bool m_answering = false;
    QObject m_context; // no answer comes after the stand-in has gone
};

class FakeMessageBoxes final : public MessageBoxes {
public:
    bool pending() const { return m_answers.pending(); }
    void open(const MessageRequest &request,
              std::function<void(MessageAnswer)> answered = {}) override;

    QList<MessageRequest> shown;
    QList<MessageAnswer> answers;                       // used in order; then the default button
    std::function<void(const MessageRequest &)> onShow; // runs as the box opens

    QStringList texts() const;

private:
    FakeAnswers m_answers;
};

class FakeTextPrompt final : public TextPrompt {
public:
    bool pending() const { return m_answers.pending(); }
    struct Call {
        QString prompt;
        QString title;
        QString defaultText;
    };
    void ask(QWidget *parent, const QString &prompt, const QString &title,
             const QString &defaultText, std::function<void(const QString &)> answered) override;

    QList<Call> calls;
    QStringList answers; // used in order; then "" (cancel)

private:
    FakeAnswers m_answers;
};

class FakeFileDialog final : public FileDialog {
public:
    bool pending() const { return m_answers.pending(); }
    struct Call {
        QString title;
        QString filter;
    };
    void openFiles(QWidget *parent, const QString &title, const QString &filter,
                   std::function<void(const QStringList &)> chosen) override;

    QList<Call> calls;
    QList<QStringList> answers; // used in order; then nothing (cancel)

private:
    FakeAnswers m_answers;
};

class FakeFolderPicker final : public FolderPicker {
public:
    bool pending() const { return m_answers.pending(); }
    void pickFolder(QWidget *parent, const QString &title,
                    std::function<void(const QString &)> picked) override;

    QStringList titles;
    QStringList answers;            // used in order; then "" (cancel)
    std::function<void()> onPick;   // runs as the picker opens
    std::function<void()> onPicked; // runs once its answer has been taken

private:
    FakeAnswers m_answers;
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

class FakeServices {
public:
    Services services()
    {
        return Services{messages, prompt, files, folders, desktop, random, clock};
    }
    AppContext context(const QString &programFolder)
    {
        return AppContext{services(), programFolder};
    }
    // Every box and dialog opened so far has been answered.
    bool answered() const
    {
        return !messages.pending() && !prompt.pending() && !files.pending() && !folders.pending();
    }

    FakeMessageBoxes messages;
    FakeTextPrompt prompt;
    FakeFileDialog files;
    FakeFolderPicker folders;
    FakeDesktopOpener desktop;
    FakeRandom random;
    FakeClock clock;
};
