#pragma once

#include "convert/converterhandover.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QProcessEnvironment>
#include <QString>

struct sock_fprog;

// Confines the converter, a large outside program that parses untrusted files, to what one
// conversion needs. With Landlock it may read and execute the system folders, the program's
// folder and the converter's, read the libraries of its own installation, read its one source
// file and write within its work folder, and nothing else; a seccomp filter lets it create no
// socket at all, so neither the network nor a local service (the session bus, the display server)
// is within its reach. It holds no descriptor of this program's beyond standard input, output and
// error, and its environment does not tell it where the desktop is.
//
// Everything is made in this process; the child between fork and exec only applies it, since
// after a fork of a process with threads nothing that allocates may run there.
class ConverterSandbox {
    Q_DECLARE_TR_FUNCTIONS(ConverterSandbox)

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
        // The environment to start the converter with.
        const QProcessEnvironment &environment() const { return m_environment; }

    private:
        friend class ConverterSandbox;
        int m_ruleset = -1;
        const sock_fprog *m_filter = nullptr;
        DescriptorSeal m_seal;
        QProcessEnvironment m_environment;
    };

    explicit ConverterSandbox(QString programFolder);

    // The confinement for `converter` reading the file open as `sourceFd` (-1 for none: then it
    // may read no source at all) and writing into `workFolder`. The rule for the source holds
    // the open file, not its name: a file put in its place afterwards stays out of reach. Besides
    // the system's folders, the converter may read the folders of its own installation that hold
    // its libraries: those its RUNPATH or RPATH names, and a "lib" folder beside the "bin" folder
    // it lies in. Says once on standard error when the kernel offers no Landlock or no seccomp
    // filter.
    Prepared prepare(const QString &converter, int sourceFd, const QString &workFolder);

    // What confines the converter, for the head of a run's log: the Landlock version in force,
    // the socket filter, the descriptors it is handed and what its environment leaves out.
    QByteArray summary() const;

    // Why a converter that said `converterOutput` could not start, when its loader could not
    // open a library the file sandbox kept from it: a plain sentence naming the library, said on
    // standard error the first time as well; "" otherwise.
    QString libraryRefusal(const QByteArray &converterOutput);

    // For the tests only: run as on a kernel without Landlock, or without seccomp.
    void setFileSandboxForcedOff(bool off) { m_fileSandboxForcedOff = off; }
    void setSocketFilterForcedOff(bool off) { m_socketFilterForcedOff = off; }
    // For the tests only: the converter also holds `fd`.
    void passDescriptor(int fd) { m_seal.pass(fd); }

    // The highest Landlock version the kernel offers; 0 when it offers none.
    static int landlockVersion();

private:
    QString m_programFolder;
    bool m_fileSandboxForcedOff = false;
    bool m_socketFilterForcedOff = false;
    bool m_shortfallTold = false;
    bool m_refusalTold = false;
    DescriptorSeal m_seal;
};
