#pragma once

#include <QObject>

class QSocketNotifier;

// Turns SIGTERM, SIGHUP and SIGINT (a kill, the end of the desktop session, Ctrl+C) into the
// signal `received` on the event loop, so the program ends by its one orderly way out. The
// handler only writes a byte to a socket pair; a notifier reads it. One object at a time;
// destroying it restores the handlers there were before.
class EndSignals : public QObject {
    Q_OBJECT

public:
    explicit EndSignals(QObject *parent = nullptr);
    ~EndSignals() override;

    // False when the handlers could not be installed.
    bool isActive() const { return m_notifier != nullptr; }

signals:
    void received(int signalNumber);

private:
    void readPending();

    QSocketNotifier *m_notifier = nullptr;
};
