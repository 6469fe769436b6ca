#include "app/endsignals.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <iterator>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int kEndSignals[] = {SIGTERM, SIGHUP, SIGINT};

int s_fds[2] = {-1, -1}; // [0] written by the handler, [1] read by the notifier
pid_t s_owner = 0;
struct sigaction s_previous[std::size(kEndSignals)];

extern "C" void onEndSignal(int signalNumber)
{
    // A child between its fork and its exec shares the socket; only this process may speak.
    if (::getpid() != s_owner)
        return;
    const int savedErrno = errno;
    const char byte = static_cast<char>(signalNumber);
    // Non-blocking: should the socket be full, the end has been asked for already.
    [[maybe_unused]] const ssize_t written = ::write(s_fds[0], &byte, 1);
    errno = savedErrno;
}

} // namespace

EndSignals::EndSignals(QObject *parent) : QObject(parent)
{
    if (s_fds[0] >= 0)
        return;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, s_fds) != 0) {
        s_fds[0] = s_fds[1] = -1;
        return;
    }
    s_owner = ::getpid();
    m_notifier = new QSocketNotifier(s_fds[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &EndSignals::readPending);
    struct sigaction action {};
    action.sa_handler = onEndSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (size_t i = 0; i < std::size(kEndSignals); ++i)
        ::sigaction(kEndSignals[i], &action, &s_previous[i]);
}

EndSignals::~EndSignals()
{
    if (!m_notifier)
        return;
    for (size_t i = 0; i < std::size(kEndSignals); ++i)
        ::sigaction(kEndSignals[i], &s_previous[i], nullptr);
    delete m_notifier;
    m_notifier = nullptr;
    ::close(s_fds[0]);
    ::close(s_fds[1]);
    s_fds[0] = s_fds[1] = -1;
}

void EndSignals::readPending()
{
    char bytes[16];
    const ssize_t got = ::read(s_fds[1], bytes, sizeof bytes);
    for (ssize_t i = 0; i < got; ++i)
        emit received(bytes[i]);
}
