#pragma once

#include "convert/convertersandbox.h"
#include "convert/processrunner.h"
#include "platform/seams.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class WorkArea;

// What the conversion run needs from the windows: the main window's input list, progress bar
// and pointer, and the results window's list, paths and player.
class BatchRunHost {
public:
    virtual ~BatchRunHost() = default;

    // Owner of the message boxes the run shows.
    virtual QWidget *window() = 0;

    // The input list (rows counted from 0).
    virtual int inputCount() = 0;
    virtual QString inputText(int row) = 0;

    // The results window; the first of these calls in a run loads it.
    virtual void clearResults() = 0;
    virtual void addResult(const QString &displayName, const QString &workPath) = 0;
    virtual int resultRowCount() = 0;
    // Work path of the first result; throws QuenlideError when there is none.
    virtual QString firstResultPath() = 0;
    virtual void setPlayerURL(const QString &path) = 0;
    virtual void showResults() = 0;
    virtual void hideMain() = 0;

    // The main window's progress bar and pointer (0 default, 11 hourglass).
    virtual void setProgressValue(double value) = 0;
    virtual void setProgressText(const QString &text) = 0;
    virtual void setPointer(int value) = 0;
};

// ffmpeg beside the program when it is there and executable, else the one on PATH, else the
// path beside the program (which then fails to start, so every source fails).
QString converterPath(const QString &programFolder);
// The converter's fixed options around the two paths, each path one argument.
QStringList converterArguments(const QString &sourcePath, const QString &workPath);
// The source file's name without its last extension, followed by ".mp4".
QString displayNameFor(const QString &sourcePath);

// How much of a source's beginning is read to judge whether it may be a video.
inline constexpr int kSourceHeadBytes = 4096;
// Whether these first bytes of a file read as plain text: no byte below 0x20 other than tab,
// line feed, form feed and carriage return. Every video container has such bytes in its
// header; text (a playlist, a session description) has none.
bool looksLikeText(const QByteArray &head);

// A source opened once, both to judge it and to name it in the converter's confinement: a file
// put in its place after the check is then out of the converter's reach.
class OpenedSource {
public:
    explicit OpenedSource(const QString &sourcePath);
    ~OpenedSource();
    OpenedSource(const OpenedSource &) = delete;
    OpenedSource &operator=(const OpenedSource &) = delete;

    // The open file; -1 when it could not be opened or is no ordinary file.
    int fd() const { return m_fd; }
    // Whether it may be handed to the converter. An empty file, one whose beginning is plain
    // text, and anything but an ordinary file (a pipe, a device) are no video: the converter
    // would follow what a playlist names, local files or network addresses alike. A source that
    // cannot be looked at is left to the converter, which fails on it.
    bool mayBeVideo() const { return m_mayBeVideo; }

private:
    int m_fd = -1;
    bool m_mayBeVideo = true;
};

// "Start Converting": converts every row of the input list, one converter at a time, into
// fresh work files and hands the good ones to the results window.
class BatchRun {
public:
    BatchRun(BatchRunHost &host, MessageBoxes &messages, RandomSource &random,
             QString programFolder);
    ~BatchRun();

    // The whole run; does nothing while a run is already going on.
    void start();
    bool isActive() const { return m_active; }

    // Ends an active run at once: its converter is stopped (terminate, kill after a short grace)
    // and its partial work file removed; no result is handed over and no message shown.
    void stop();

    // For the end of the program: stops as stop() does, then removes every work file this
    // program made, finished ones included, with their folders. No run starts after it.
    void discardWorkFiles();

    // For the tests only: the converter confined as on a kernel without Landlock, and sources
    // handed over unchecked, to show what the confinement holds on its own.
    void setFileSandboxForcedOff(bool off) { m_sandbox.setFileSandboxForcedOff(off); }
    void setSourceCheckSkipped(bool skipped) { m_sourceCheckSkipped = skipped; }

private:
    void discard(const QString &workPath);
    // This program's work folder in `base`, made on first use; "" when none can be had.
    QString workFolderIn(const QString &base);

    BatchRunHost &m_host;
    MessageBoxes &m_messages;
    RandomSource &m_random;
    QString m_programFolder;
    RunControl m_control;
    bool m_active = false;
    bool m_stopRequested = false;
    QString m_workFolder;
    bool m_workFolderChosen = false;
    QString m_pendingWorkPath; // the file a running converter writes
    std::vector<std::unique_ptr<WorkArea>> m_workAreas;
    bool m_discarded = false;
    ConverterSandbox m_sandbox;
    bool m_sourceCheckSkipped = false;
};
