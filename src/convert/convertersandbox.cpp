#include "convert/convertersandbox.h"

#include "convert/elfrunpath.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QStringList>

#include <cerrno>
#include <cstddef>
#include <fcntl.h>
#include <linux/filter.h>
#include <linux/landlock.h>
#include <linux/seccomp.h>
#include <memory>
#include <seccomp.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// Debian 12's kernel headers know Landlock's first two versions only; what came later is
// spelled out here, with the version that brought it.
constexpr quint64 kFsExecute = LANDLOCK_ACCESS_FS_EXECUTE;
constexpr quint64 kFsWriteFile = LANDLOCK_ACCESS_FS_WRITE_FILE;
constexpr quint64 kFsReadFile = LANDLOCK_ACCESS_FS_READ_FILE;
constexpr quint64 kFsReadDir = LANDLOCK_ACCESS_FS_READ_DIR;
constexpr quint64 kFsRemoveFile = LANDLOCK_ACCESS_FS_REMOVE_FILE;
constexpr quint64 kFsMakeReg = LANDLOCK_ACCESS_FS_MAKE_REG;
constexpr quint64 kFsFirstVersion = (quint64(1) << 13) - 1; // execute .. make symlink
constexpr quint64 kFsRefer = quint64(1) << 13;              // version 2
constexpr quint64 kFsTruncate = quint64(1) << 14;           // version 3
constexpr quint64 kFsIoctlDev = quint64(1) << 15;           // version 5
// What a rule on a file rather than a folder may grant.
constexpr quint64 kFsForFiles = kFsExecute | kFsWriteFile | kFsReadFile | kFsTruncate | kFsIoctlDev;
constexpr quint64 kNetBindTcp = quint64(1) << 0;              // version 4
constexpr quint64 kNetConnectTcp = quint64(1) << 1;           // version 4
constexpr quint64 kScopeAbstractUnixSocket = quint64(1) << 0; // version 6
constexpr quint64 kScopeSignal = quint64(1) << 1;             // version 6

// The ruleset attribute as the newest kernels read it; older ones read a shorter prefix.
struct RulesetAttr {
    quint64 handledAccessFs = 0;
    quint64 handledAccessNet = 0;
    quint64 scoped = 0;
};

constexpr quint64 kRead = kFsReadFile | kFsReadDir;
constexpr quint64 kReadRun = kRead | kFsExecute;
constexpr quint64 kWork = kRead | kFsWriteFile | kFsMakeReg | kFsRemoveFile | kFsTruncate;

struct SystemPlace {
    const char *path;
    quint64 rights;
};
// What any program needs: its libraries, configuration, the kernel's views of itself and the
// machine, and the device nodes. A missing one is left out.
constexpr SystemPlace kSystemPlaces[] = {
    {"/usr", kReadRun},    {"/lib", kReadRun},
    {"/lib32", kReadRun},  {"/lib64", kReadRun},
    {"/libx32", kReadRun}, {"/bin", kReadRun},
    {"/sbin", kReadRun},   {"/etc", kRead},
    {"/proc", kRead},      {"/sys", kRead},
    {"/dev", kRead},       {"/dev/null", kFsReadFile | kFsWriteFile | kFsTruncate},
};

void addRule(int ruleset, int fd, quint64 rights, quint64 handled)
{
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        return;
    if (!S_ISDIR(info.st_mode))
        rights &= kFsForFiles;
    landlock_path_beneath_attr rule{};
    rule.allowed_access = rights & handled;
    rule.parent_fd = fd;
    if (rule.allowed_access != 0)
        ::syscall(__NR_landlock_add_rule, ruleset, LANDLOCK_RULE_PATH_BENEATH, &rule, 0);
}

void addPathRule(int ruleset, const QByteArray &path, quint64 rights, quint64 handled)
{
    const int fd = ::open(path.constData(), O_PATH | O_CLOEXEC);
    if (fd < 0)
        return;
    addRule(ruleset, fd, rights, handled);
    ::close(fd);
}

// A ruleset that refuses everything this Landlock version can refuse but what the rules grant;
// -1 when the kernel will not make one.
int makeRuleset(int version, const QStringList &runnableFolders, int sourceFd,
                const QString &workFolder)
{
    RulesetAttr attr;
    attr.handledAccessFs = kFsFirstVersion;
    if (version >= 2)
        attr.handledAccessFs |= kFsRefer;
    if (version >= 3)
        attr.handledAccessFs |= kFsTruncate;
    if (version >= 5)
        attr.handledAccessFs |= kFsIoctlDev;
    // With no rule for any port, no TCP connection and no listening port is allowed.
    if (version >= 4)
        attr.handledAccessNet = kNetBindTcp | kNetConnectTcp;
    if (version >= 6)
        attr.scoped = kScopeAbstractUnixSocket | kScopeSignal;
    const size_t size = version >= 6   ? sizeof(RulesetAttr)
                        : version >= 4 ? offsetof(RulesetAttr, scoped)
                                       : offsetof(RulesetAttr, handledAccessNet);
    const int ruleset = int(::syscall(__NR_landlock_create_ruleset, &attr, size, 0));
    if (ruleset < 0)
        return -1;
    const quint64 handled = attr.handledAccessFs;
    for (const SystemPlace &place : kSystemPlaces)
        addPathRule(ruleset, place.path, place.rights, handled);
    for (const QString &folder : runnableFolders)
        addPathRule(ruleset, QFile::encodeName(folder), kReadRun, handled);
    if (sourceFd >= 0)
        addRule(ruleset, sourceFd, kFsReadFile, handled);
    if (!workFolder.isEmpty())
        addPathRule(ruleset, QFile::encodeName(workFolder), kWork, handled);
    return ruleset;
}

struct SocketFilter {
    std::vector<sock_filter> code;
    sock_fprog program{};
};

std::unique_ptr<SocketFilter> buildSocketFilter()
{
    unsigned int errnoAction = SECCOMP_RET_ERRNO;
    if (::syscall(__NR_seccomp, SECCOMP_GET_ACTION_AVAIL, 0, &errnoAction) != 0)
        return nullptr;
    const scmp_filter_ctx context = seccomp_init(SCMP_ACT_ALLOW);
    if (!context)
        return nullptr;
    const auto release = qScopeGuard([context] { seccomp_release(context); });
    // A system call of another architecture (x86's int 0x80 on x86-64) could create a socket
    // past the rules, so it ends the converter instead.
    bool made = seccomp_attr_set(context, SCMP_FLTATR_ACT_BADARCH, SCMP_ACT_KILL_PROCESS) == 0 &&
                seccomp_rule_add(context, SCMP_ACT_ERRNO(EACCES), SCMP_SYS(socket), 0) == 0;
    // io_uring opens and connects sockets without a system call that the filter could see.
    for (const int call :
         {SCMP_SYS(io_uring_setup), SCMP_SYS(io_uring_enter), SCMP_SYS(io_uring_register)})
        made = made && seccomp_rule_add(context, SCMP_ACT_ERRNO(ENOSYS), call, 0) == 0;
    if (!made)
        return nullptr;

    // libseccomp exports a program only into a file; the child needs it in memory.
    const int fd = ::memfd_create("converter-filter", MFD_CLOEXEC);
    if (fd < 0)
        return nullptr;
    const auto closeFd = qScopeGuard([fd] { ::close(fd); });
    if (seccomp_export_bpf(context, fd) != 0)
        return nullptr;
    const off_t size = ::lseek(fd, 0, SEEK_END);
    if (size <= 0 || size % off_t(sizeof(sock_filter)) != 0 ||
        size / off_t(sizeof(sock_filter)) > BPF_MAXINSNS)
        return nullptr;
    auto filter = std::make_unique<SocketFilter>();
    filter->code.resize(size_t(size) / sizeof(sock_filter));
    if (::pread(fd, filter->code.data(), size_t(size), 0) != size)
        return nullptr;
    filter->program.len = static_cast<unsigned short>(filter->code.size());
    filter->program.filter = filter->code.data();
    return filter;
}

const sock_fprog *socketFilter()
{
    static const std::unique_ptr<SocketFilter> filter = buildSocketFilter();
    return filter ? &filter->program : nullptr;
}

} // namespace

ConverterSandbox::Prepared::Prepared(Prepared &&other) noexcept
    : m_ruleset(std::exchange(other.m_ruleset, -1)), m_filter(other.m_filter),
      m_seal(std::move(other.m_seal)), m_environment(std::move(other.m_environment))
{
}

ConverterSandbox::Prepared &ConverterSandbox::Prepared::operator=(Prepared &&other) noexcept
{
    if (this != &other) {
        if (m_ruleset >= 0)
            ::close(m_ruleset);
        m_ruleset = std::exchange(other.m_ruleset, -1);
        m_filter = other.m_filter;
        m_seal = std::move(other.m_seal);
        m_environment = std::move(other.m_environment);
    }
    return *this;
}

ConverterSandbox::Prepared::~Prepared()
{
    if (m_ruleset >= 0)
        ::close(m_ruleset);
}

void ConverterSandbox::Prepared::apply() const noexcept
{
    m_seal.apply();
    if (m_ruleset < 0 && !m_filter)
        return;
    // Both need it without privileges; it also keeps set-user-id programs from gaining any.
    ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0);
    if (m_ruleset >= 0)
        ::syscall(__NR_landlock_restrict_self, m_ruleset, 0);
    if (m_filter)
        ::syscall(__NR_seccomp, SECCOMP_SET_MODE_FILTER, 0, m_filter);
}

ConverterSandbox::ConverterSandbox(QString programFolder)
    : m_programFolder(std::move(programFolder))
{
}

int ConverterSandbox::landlockVersion()
{
    static const int version = [] {
        const long found =
            ::syscall(__NR_landlock_create_ruleset, nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION);
        return found > 0 ? int(found) : 0;
    }();
    return version;
}

ConverterSandbox::Prepared ConverterSandbox::prepare(const QString &converter, int sourceFd,
                                                     const QString &workFolder)
{
    Prepared prepared;
    prepared.m_filter = m_socketFilterForcedOff ? nullptr : socketFilter();
    const int version = m_fileSandboxForcedOff ? 0 : landlockVersion();
    prepared.m_seal = m_seal;
    prepared.m_environment = environmentWithoutDesktop(QProcessEnvironment::systemEnvironment());
    if (version > 0) {
        // A converter reached through a link runs from the folder the link leads to.
        const QFileInfo info(converter);
        QStringList runnable{m_programFolder, info.absolutePath()};
        const QString target = info.canonicalFilePath();
        if (!target.isEmpty())
            runnable.append(QFileInfo(target).absolutePath());
        // Its own libraries, where a build of its own or a vendor's keeps them: found through
        // its RUNPATH, or by a wrapper beside it in "lib" next to "bin". The loader of a tree
        // such as Nix's lies among them, so they may be run as well as read.
        QStringList libraries = elfLibraryFolders(converter);
        for (const QString &folder : runnable.mid(1)) {
            if (QFileInfo(folder).fileName() == QLatin1String("bin"))
                libraries.append(QDir::cleanPath(folder + QStringLiteral("/../lib")));
        }
        prepared.m_ruleset = makeRuleset(version, runnable + libraries, sourceFd, workFolder);
    }
    if (!m_shortfallTold && (!prepared.confinesFiles() || !prepared.filtersSockets())) {
        m_shortfallTold = true;
        if (!prepared.confinesFiles())
            qWarning("Quenlide: Landlock is not available, so the converter can read and write "
                     "all your files.");
        if (!prepared.filtersSockets())
            qWarning("Quenlide: seccomp is not available, so the converter is not kept from "
                     "creating sockets.");
    }
    return prepared;
}

QByteArray ConverterSandbox::summary() const
{
    const int version = m_fileSandboxForcedOff ? 0 : landlockVersion();
    const bool filter = !m_socketFilterForcedOff && socketFilter();
    QByteArray text = "Sandbox of the converter: " +
                      (version > 0 ? "Landlock version " + QByteArray::number(version)
                                   : QByteArray("no Landlock")) +
                      (filter ? ", socket filter on\n" : ", no socket filter\n");
    text += "Descriptors it is handed:";
    const std::vector<int> handed = m_seal.handed();
    for (size_t i = 0; i < handed.size(); ++i)
        text += (i == 0 ? " " : ", ") + QByteArray::number(handed[i]);
    const QStringList left = desktopVariablesIn(QProcessEnvironment::systemEnvironment());
    text += "\nLeft out of its environment: " +
            (left.isEmpty() ? QByteArray("nothing") : left.join(QStringLiteral(", ")).toUtf8()) +
            "\n";
    return text;
}

QString ConverterSandbox::libraryRefusal(const QByteArray &converterOutput)
{
    if (m_fileSandboxForcedOff || landlockVersion() == 0)
        return QString();
    // The loader's own words: "<program>: error while loading shared libraries: <library>:
    // cannot open shared object file: <reason>". It gives the reason of the last place it
    // looked, which is a system folder, so a library the sandbox refused reads "No such file or
    // directory" as often as "Permission denied": the former is the sandbox's doing when the
    // library is there, in a folder LD_LIBRARY_PATH names. A library that is simply missing
    // keeps the loader's words.
    static constexpr QByteArrayView kMarker = "error while loading shared libraries: ";
    static constexpr QByteArrayView kCannotOpen = ": cannot open shared object file: ";
    for (const QByteArray &line : converterOutput.split('\n')) {
        const qsizetype at = line.indexOf(kMarker);
        const qsizetype start = at + kMarker.size();
        const qsizetype end = at < 0 ? -1 : line.indexOf(kCannotOpen, start);
        if (end <= start)
            continue;
        const QString library = QFile::decodeName(line.mid(start, end - start));
        const QByteArray reason = line.mid(end + kCannotOpen.size()).trimmed();
        bool refused = reason == "Permission denied";
        const QStringList searched =
            qEnvironmentVariable("LD_LIBRARY_PATH").split(QLatin1Char(':'), Qt::SkipEmptyParts);
        for (const QString &folder : searched) {
            refused = refused || (QDir::isAbsolutePath(folder) &&
                                  QFileInfo(folder + QLatin1Char('/') + library).isFile());
        }
        if (!refused || library.contains(QLatin1Char('/')))
            return QString();
        if (!std::exchange(m_refusalTold, true))
            qWarning("Quenlide: the converter cannot load its library %s: the sandbox does not "
                     "let it read that file.",
                     qUtf8Printable(library));
        return tr("the converter could not load its library %1: Quenlide's sandbox does not "
                  "allow the converter to read it")
            .arg(library);
    }
    return QString();
}
