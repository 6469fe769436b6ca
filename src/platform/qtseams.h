/*
 * Declares the Qt-backed implementation of each seam and QtSeams, which owns one of each and lends
 * them out as references through seams(). Each Seams it returns refers into the QtSeams object, so
 * that object must outlive every window given them.
 */
#pragma once

#include "platform/seams.h"

#include <QElapsedTimer>
#include <random>

class QtMessageBoxes final : public MessageBoxes {
public:
    MessageAnswer show(const MessageRequest &request) override;
};

class QtTextPrompt final : public TextPrompt {
public:
    QString ask(QWidget *parent, const QString &prompt, const QString &title,
                const QString &defaultText) override;
};

class QtFileDialog final : public FileDialog {
public:
    QStringList openFiles(QWidget *parent, const QString &title, const QString &filter) override;
};

class QtFolderPicker final : public FolderPicker {
public:
    QString pickFolder(QWidget *parent, const QString &title) override;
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
    // A fixed start seed makes the sequence repeat from launch until seedFromTimeOfDay mixes in
    // the time.
    std::mt19937_64 m_engine{0x51ed2701u};
};

class SteadyClock final : public Clock {
public:
    // Elapsed time counts from construction, so monotonicMs starts near zero.
    SteadyClock() { m_timer.start(); }
    qint64 monotonicMs() override { return m_timer.elapsed(); }

private:
    QElapsedTimer m_timer;
};

// The real seams, owned in one place by the program's entry point.
class QtSeams {
public:
    Seams seams()
    {
        return Seams{m_messages, m_prompt, m_files, m_folders, m_desktop, m_random, m_clock};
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
