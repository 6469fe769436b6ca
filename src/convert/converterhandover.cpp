#include "convert/converterhandover.h"

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <linux/close_range.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

void markCloseOnExec(int fd) noexcept
{
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
}

// Reads /proc/self/fd with getdents64 into a buffer on the stack: opendir() would allocate.
bool markFromProcFolder() noexcept
{
    const int folder = ::open("/proc/self/fd", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return false;
    alignas(8) char buffer[4096];
    // struct linux_dirent64: inode (8 bytes), offset (8), record length (2), type (1), name.
    constexpr long kLengthAt = 16;
    constexpr long kNameAt = 19;
    bool read = true;
    for (;;) {
        const long got = ::syscall(SYS_getdents64, folder, buffer, sizeof buffer);
        if (got <= 0) {
            read = got == 0;
            break;
        }
        for (long at = 0; at + kNameAt < got;) {
            unsigned short length = 0;
            std::memcpy(&length, buffer + at + kLengthAt, sizeof length);
            if (length == 0 || at + length > got)
                break;
            long fd = 0;
            bool number = true;
            const char *name = buffer + at + kNameAt;
            for (long i = 0; i < length - kNameAt && name[i] != '\0'; ++i) {
                number = number && name[i] >= '0' && name[i] <= '9' && fd < (1L << 30);
                fd = fd * 10 + (name[i] - '0');
            }
            if (number && name[0] != '\0' && fd >= 3 && fd != folder)
                markCloseOnExec(int(fd));
            at += length;
        }
    }
    ::close(folder);
    return read;
}

// The desktop's addresses and the user's credentials, by name and by the start of a name: the
// display server, the buses, the session manager and the login session, the sound server, the
// keyrings and agents, sockets handed over by a service manager, a terminal's own service.
constexpr const char *kDesktopNames[] = {"DISPLAY",
                                         "WAYLAND_DISPLAY",
                                         "WAYLAND_SOCKET",
                                         "XAUTHORITY",
                                         "XAUTHLOCALHOSTNAME",
                                         "MIR_SOCKET",
                                         "SWAYSOCK",
                                         "I3SOCK",
                                         "HYPRLAND_INSTANCE_SIGNATURE",
                                         "WINDOWID",
                                         "DESKTOP_STARTUP_ID",
                                         "XDG_ACTIVATION_TOKEN",
                                         "AT_SPI_BUS_ADDRESS",
                                         "SESSION_MANAGER",
                                         "ICEAUTHORITY",
                                         "XDG_RUNTIME_DIR",
                                         "XDG_VTNR",
                                         "SSH_AUTH_SOCK",
                                         "SSH_AGENT_PID",
                                         "GPG_AGENT_INFO",
                                         "GNOME_KEYRING_CONTROL",
                                         "KRB5CCNAME",
                                         "NOTIFY_SOCKET",
                                         "GNOME_TERMINAL_SCREEN"};
constexpr const char *kDesktopPrefixes[] = {"DBUS_",     "XDG_SESSION_", "XDG_SEAT",     "PULSE_",
                                            "PIPEWIRE_", "LISTEN_",      "KONSOLE_DBUS_"};

bool isDesktopVariable(const QString &name)
{
    const QByteArray latin = name.toLatin1();
    for (const char *exact : kDesktopNames) {
        if (latin == exact)
            return true;
    }
    for (const char *prefix : kDesktopPrefixes) {
        if (latin.startsWith(prefix))
            return true;
    }
    return false;
}

} // namespace

DescriptorSeal::DescriptorSeal()
{
    rlimit files{};
    m_limit = ::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur != RLIM_INFINITY
                  ? int(std::min<rlim_t>(files.rlim_cur, 1 << 20))
                  : 1 << 16;
}

void DescriptorSeal::pass(int fd)
{
    if (fd > 2 && std::find(m_passed.begin(), m_passed.end(), fd) == m_passed.end())
        m_passed.push_back(fd);
}

std::vector<int> DescriptorSeal::handed() const
{
    std::vector<int> fds{0, 1, 2};
    fds.insert(fds.end(), m_passed.begin(), m_passed.end());
    std::sort(fds.begin(), fds.end());
    return fds;
}

bool DescriptorSeal::markAll(Method method, int limit) noexcept
{
    switch (method) {
    case Method::CloseRange:
        return ::syscall(SYS_close_range, 3U, ~0U, CLOSE_RANGE_CLOEXEC) == 0;
    case Method::ProcFolder:
        return markFromProcFolder();
    case Method::EveryNumber:
        for (int fd = 3; fd < limit; ++fd)
            markCloseOnExec(fd);
        return true;
    }
    return false;
}

void DescriptorSeal::apply() const noexcept
{
    if (!markAll(Method::CloseRange, m_limit) && !markAll(Method::ProcFolder, m_limit))
        markAll(Method::EveryNumber, m_limit);
    for (const int fd : m_passed)
        ::fcntl(fd, F_SETFD, 0);
}

QProcessEnvironment environmentWithoutDesktop(const QProcessEnvironment &from)
{
    QProcessEnvironment environment = from;
    for (const QString &name : from.keys()) {
        if (isDesktopVariable(name))
            environment.remove(name);
    }
    return environment;
}

QStringList desktopVariablesIn(const QProcessEnvironment &from)
{
    QStringList names;
    for (const QString &name : from.keys()) {
        if (isDesktopVariable(name))
            names.append(name);
    }
    names.sort();
    return names;
}
