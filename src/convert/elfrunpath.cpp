#include "convert/elfrunpath.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSysInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <elf.h>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// Read here by hand: neither Qt Core nor a library the conversion core may link reads an ELF
// file's dynamic section, and the few reads it takes do not warrant libelf. Every offset, size
// and count comes from the file and is checked against the file before it is used.

namespace {

// Far more than any real program has; they bound what a malformed file can make this read.
constexpr quint64 kMostHeaders = 4096;
constexpr quint64 kMostDynamicBytes = 1 << 20;
constexpr quint64 kLongestPath = 1 << 16;

class ElfFile {
public:
    ElfFile(int fd, quint64 size) : m_fd(fd), m_size(size) {}

    // `length` bytes at `offset`, or nothing when they lie outside the file.
    bool read(quint64 offset, void *into, quint64 length) const
    {
        if (offset > m_size || length > m_size - offset)
            return false;
        quint64 done = 0;
        while (done < length) {
            const ssize_t got = ::pread(m_fd, static_cast<char *>(into) + done, length - done,
                                        off_t(offset + done));
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                return false;
            done += quint64(got);
        }
        return true;
    }
    // The text of at most `limit` bytes at `offset`, up to its terminating zero; a null
    // array when it has none within the file or the limit.
    QByteArray text(quint64 offset, quint64 limit) const
    {
        if (offset >= m_size)
            return QByteArray();
        QByteArray bytes(qsizetype(std::min({limit, m_size - offset, kLongestPath})), '\0');
        if (!read(offset, bytes.data(), quint64(bytes.size())))
            return QByteArray();
        const qsizetype end = bytes.indexOf('\0');
        return end < 0 ? QByteArray() : bytes.left(end);
    }

private:
    int m_fd;
    quint64 m_size;
};

struct Elf32 {
    using Ehdr = Elf32_Ehdr;
    using Phdr = Elf32_Phdr;
    using Dyn = Elf32_Dyn;
};
struct Elf64 {
    using Ehdr = Elf64_Ehdr;
    using Phdr = Elf64_Phdr;
    using Dyn = Elf64_Dyn;
};

template <typename Class> struct Segments {
    std::vector<typename Class::Phdr> loads;
    typename Class::Phdr dynamic{}; // the first, the one the loader reads
};

// The file's loaded segments and its dynamic one; nothing when it has none or its headers
// cannot be read.
template <typename Class> std::optional<Segments<Class>> readSegments(const ElfFile &elf)
{
    typename Class::Ehdr header{};
    if (!elf.read(0, &header, sizeof header) || header.e_phentsize < sizeof(typename Class::Phdr) ||
        header.e_phnum == 0 || header.e_phnum > kMostHeaders)
        return std::nullopt;
    std::vector<char> table(size_t(header.e_phnum) * header.e_phentsize);
    if (!elf.read(header.e_phoff, table.data(), table.size()))
        return std::nullopt;
    Segments<Class> segments;
    bool hasDynamic = false;
    for (size_t i = 0; i < header.e_phnum; ++i) {
        typename Class::Phdr segment{};
        std::memcpy(&segment, table.data() + i * header.e_phentsize, sizeof segment);
        if (segment.p_type == PT_LOAD)
            segments.loads.push_back(segment);
        if (segment.p_type == PT_DYNAMIC && !hasDynamic) {
            segments.dynamic = segment;
            hasDynamic = true;
        }
    }
    if (!hasDynamic)
        return std::nullopt;
    return segments;
}

// Where the byte loaded at `address` lies in the file; nothing when no segment loads it.
template <typename Class>
std::optional<quint64> fileOffsetOf(quint64 address, const std::vector<typename Class::Phdr> &loads)
{
    for (const auto &load : loads) {
        if (address >= load.p_vaddr && address - load.p_vaddr < load.p_filesz)
            return quint64(load.p_offset) + (address - load.p_vaddr);
    }
    return std::nullopt;
}

// The DT_RUNPATH and DT_RPATH strings of the file, in that order.
template <typename Class> QList<QByteArray> searchPaths(const ElfFile &elf)
{
    const std::optional<Segments<Class>> segments = readSegments<Class>(elf);
    if (!segments)
        return {};
    quint64 strtab = 0;
    quint64 strsz = 0;
    bool hasStrtab = false;
    std::vector<quint64> offsets; // of the paths within the string table
    std::vector<typename Class::Dyn> entries(
        std::min<quint64>(segments->dynamic.p_filesz, kMostDynamicBytes) /
        sizeof(typename Class::Dyn));
    if (!elf.read(segments->dynamic.p_offset, entries.data(),
                  entries.size() * sizeof(typename Class::Dyn)))
        return {};
    for (const auto &entry : entries) {
        if (entry.d_tag == DT_NULL)
            break;
        if (entry.d_tag == DT_STRTAB) {
            strtab = entry.d_un.d_ptr;
            hasStrtab = true;
        } else if (entry.d_tag == DT_STRSZ) {
            strsz = entry.d_un.d_val;
        } else if (entry.d_tag == DT_RUNPATH) {
            offsets.insert(offsets.begin(), entry.d_un.d_val);
        } else if (entry.d_tag == DT_RPATH) {
            offsets.push_back(entry.d_un.d_val);
        }
    }
    // The string table is named by its address once loaded; where it lies in the file follows
    // from the segment that loads it.
    const std::optional<quint64> strtabOffset =
        hasStrtab ? fileOffsetOf<Class>(strtab, segments->loads) : std::nullopt;
    if (!strtabOffset || offsets.empty())
        return {};
    QList<QByteArray> paths;
    for (const quint64 offset : offsets) {
        if (offset >= strsz)
            continue;
        if (const QByteArray path = elf.text(*strtabOffset + offset, strsz - offset);
            !path.isEmpty())
            paths.append(path);
    }
    return paths;
}

} // namespace

QStringList elfLibraryFolders(const QString &program)
{
    const QString real = QFileInfo(program).canonicalFilePath();
    if (real.isEmpty())
        return {};
    const int fd = ::open(QFile::encodeName(real).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return {};
    const auto closeFd = qScopeGuard([fd] { ::close(fd); });
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
        return {};
    const ElfFile elf(fd, quint64(info.st_size));
    unsigned char ident[EI_NIDENT] = {};
    if (!elf.read(0, ident, EI_NIDENT) || std::memcmp(ident, ELFMAG, SELFMAG) != 0)
        return {};
    constexpr unsigned char kOwnOrder =
        QSysInfo::ByteOrder == QSysInfo::LittleEndian ? ELFDATA2LSB : ELFDATA2MSB;
    if (ident[EI_DATA] != kOwnOrder)
        return {};
    const QList<QByteArray> lists = ident[EI_CLASS] == ELFCLASS64   ? searchPaths<Elf64>(elf)
                                    : ident[EI_CLASS] == ELFCLASS32 ? searchPaths<Elf32>(elf)
                                                                    : QList<QByteArray>();
    const QByteArray origin = QFile::encodeName(QFileInfo(real).absolutePath());
    QStringList folders;
    for (const QByteArray &list : lists) {
        for (QByteArray entry : list.split(':')) {
            entry.replace("${ORIGIN}", origin).replace("$ORIGIN", origin);
            if (!entry.startsWith('/') || entry.contains('$'))
                continue;
            const QString folder = QDir::cleanPath(QFile::decodeName(entry));
            if (!folders.contains(folder))
                folders.append(folder);
        }
    }
    return folders;
}
