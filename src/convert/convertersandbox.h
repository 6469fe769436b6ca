#pragma once

#include <QString>

struct sock_fprog;

// Confines the converter, a large outside program that parses untrusted files, to what one
// conversion needs. With Landlock it may read and execute the system folders, the program's
// folder and the converter's, read its one source file and write within its work folder, and
// nothing else; a seccomp filter lets it create no socket at all, so neither the network nor a
// local service (the session bus, the display server) is within its reach.
//
// Everything is made in this process; the child between fork and exec only applies it, since
// after a fork of a process with threads nothing that allocates may run there.
class ConverterSandbox {
public:
    // The confinement of one converter run.
    class Prepared {
    public:
        Prepared() = default;
        Prepared(Prepared &&other) noexcept;
        Prepared &operator=(Prepared &&other) noexcept;
        Prepared(const Prepared &) = delete;
        Prepared &operator=(const Prepared &) = delete;
        ~Prepared();

        // In the child, between fork and exec: system calls only, nothing that allocates. A step
        // the kernel refuses is left out; the converter then runs as it would without it.
        void apply() const noexcept;
        bool confinesFiles() const { return m_ruleset >= 0; }
        bool filtersSockets() const { return m_filter != nullptr; }

    private:
        friend class ConverterSandbox;
        int m_ruleset = -1;
        const sock_fprog *m_filter = nullptr;
    };

    explicit ConverterSandbox(QString programFolder);

    // The confinement for `converter` reading the file open as `sourceFd` (-1 for none: then it
    // may read no source at all) and writing into `workFolder`. The rule for the source holds
    // the open file, not its name: a file put in its place afterwards stays out of reach. Says
    // once on standard error when the kernel offers no Landlock or no seccomp filter.
    Prepared prepare(const QString &converter, int sourceFd, const QString &workFolder);

    // For the tests only: run as on a kernel without Landlock, or without seccomp.
    void setFileSandboxForcedOff(bool off) { m_fileSandboxForcedOff = off; }
    void setSocketFilterForcedOff(bool off) { m_socketFilterForcedOff = off; }

    // The highest Landlock version the kernel offers; 0 when it offers none.
    static int landlockVersion();

private:
    QString m_programFolder;
    bool m_fileSandboxForcedOff = false;
    bool m_socketFilterForcedOff = false;
    bool m_shortfallTold = false;
};
