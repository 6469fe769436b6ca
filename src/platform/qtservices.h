/*
 * Declares the asynchronous Qt implementations of the services and QtServices, which owns one of
 * each and hands out references in a Services value that must not outlive it. QtMessageBoxes works
 * differently from the rest: it queues requests in m_waiting and shows one box at a time, with
 * m_boxOpen marking the one on screen.
 */
#pragma once

#include "platform/services.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QQueue>
#include <random>

class QtMessageBoxes final : public MessageBoxes {
public:
    // The default empty answered lets a caller show a box without acting on its answer.
    void open(const MessageRequest &request,
              std::function<void(MessageAnswer)> answered = {}) override;

private:
    // Holds a request until its turn, together with the callback that gets the answer.
    struct Waiting {
        MessageRequest request;
        QPointer<QWidget> parent; // a box whose parent has gone is not shown
        std::function<void(MessageAnswer)> answered;
    };
    // Dequeues and shows the next request whose parent still exists, provided no box is open.
    void showNext();

    QQueue<Waiting> m_waiting;
    // Set while a box is on screen; showNext only dequeues while it is false.
    bool m_boxOpen = false;
};

class QtTextPrompt final : public TextPrompt {
public:
    void ask(QWidget *parent, const QString &prompt, const QString &title,
             const QString &defaultText, std::function<void(const QString &)> answered) override;
};

class QtFileDialog final : public FileDialog {
public:
    void openFiles(QWidget *parent, const QString &title, const QString &filter,
                   std::function<void(const QStringList &)> chosen) override;
};

class QtFolderPicker final : public FolderPicker {
public:
    void pickFolder(QWidget *parent, const QString &title,
                    std::function<void(const QString &)> picked) override;
};

class QtDesktopOpener final : public DesktopOpener {
public:
    void open(const QUrl &url) override;
};

class TimeSeededRandom final : public RandomSource {
public:
    void seedFromTimeOfDay() override;
    double next() override;

private:
    std::mt19937_64 m_engine{0x51ed2701u};
};

class SteadyClock final : public Clock {
public:
    SteadyClock() { m_timer.start(); }
    qint64 monotonicMs() override { return m_timer.elapsed(); }

private:
    QElapsedTimer m_timer;
};

// The real services, owned in one place by the program's entry point.
class QtServices {
public:
    Services services()
    {
        return Services{m_messages, m_prompt, m_files, m_folders, m_desktop, m_random, m_clock};
    }

private:
    QtMessageBoxes m_messages;
    QtTextPrompt m_prompt;
    QtFileDialog m_files;
    QtFolderPicker m_folders;
    QtDesktopOpener m_desktop;
    TimeSeededRandom m_random;
    SteadyClock m_clock;
};
