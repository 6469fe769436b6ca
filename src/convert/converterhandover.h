#pragma once

#include <QProcessEnvironment>
#include <QStringList>
#include <vector>

// What the converter is handed besides its command line: its descriptors and its environment.

// Closes, for the converter, every descriptor this program or its launcher holds beyond standard
// input, output and error (the media stack's wake-up sockets, the sound server's shared memory,
// a file the launcher left open): the file sandbox checks what the converter opens and the socket
// filter refuses new sockets, but neither would stop it from using what it already holds.
//
// Made in this process; apply() runs in the child between fork and exec. The descriptors are
// marked close-on-exec rather than closed, so QProcess's own pipe, which tells this program when
// the exec fails, keeps working until the exec.
class DescriptorSeal {
public:
    // How apply() reaches every descriptor: the kernel's close_range (Linux 5.11 and later), the
    // process's /proc/self/fd read with system calls alone, or failing both every number up to
    // the limit of open files.
    enum class Method { CloseRange, ProcFolder, EveryNumber };

    DescriptorSeal();
    // For the tests only: `fd` stays open for the converter.
    void pass(int fd);
    // The descriptors the converter starts with, in order: 0, 1, 2 and those passed.
    std::vector<int> handed() const;

    // In the child, between fork and exec: system calls only, nothing that allocates.
    void apply() const noexcept;
    // Marks every descriptor from 3 on close-on-exec by `method` alone; false when the method is
    // not available here. Safe between fork and exec; `limit` is the one read before the fork.
    static bool markAll(Method method, int limit) noexcept;

private:
    std::vector<int> m_passed;
    int m_limit; // the limit of open files, read before the fork
};

// The environment for the converter: `from` less the desktop's addresses and the user's
// credentials (DISPLAY, WAYLAND_DISPLAY, XAUTHORITY, DBUS_SESSION_BUS_ADDRESS, SSH_AUTH_SOCK,
// XDG_RUNTIME_DIR and the like), which a converter has no use for. What it may use stays: PATH,
// the locale, the time zone, HOME for its presets, the temporary folder and everything else.
QProcessEnvironment environmentWithoutDesktop(const QProcessEnvironment &from);
// The names environmentWithoutDesktop() leaves out of `from`, sorted.
QStringList desktopVariablesIn(const QProcessEnvironment &from);
