#include "convert/openedsource.h"

#include <QCoreApplication>
#include <QFile>

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool sameTime(const timespec &a, const timespec &b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

} // namespace

bool looksLikeText(const QByteArray &head)
{
    for (const char c : head) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\f' && byte != '\r')
            return false;
    }
    return true;
}

OpenedSource::OpenedSource(const QString &sourcePath) : m_path(QFile::encodeName(sourcePath))
{
    const QByteArray &path = m_path;
    struct stat info {};
    if (::stat(path.constData(), &info) != 0)
        return;
    m_found = true;
    m_checked = info;
    m_refusal = Refusal::NotAFile;
    if (!S_ISREG(info.st_mode))
        return;
    // Not blocking: should a pipe have been put in its place meanwhile, it is not waited for.
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        m_refusal = Refusal::None;
        return;
    }
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return;
    }
    m_fd = fd;
    m_checked = info;
    // A write shows here even when its writer puts the times back, and so does the file being
    // moved (another put in its place for a while, then it back), while a change of metadata
    // alone (a tag, the permissions) does not; stat cannot tell these apart.
    m_writeWatch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_writeWatch >= 0 &&
        ::inotify_add_watch(m_writeWatch, QByteArray("/proc/self/fd/" + QByteArray::number(fd)),
                            IN_MODIFY | IN_MOVE_SELF) < 0) {
        ::close(m_writeWatch);
        m_writeWatch = -1;
    }
    QByteArray head(kSourceHeadBytes, Qt::Uninitialized);
    qsizetype filled = 0;
    while (filled < head.size()) {
        const ssize_t got = ::read(fd, head.data() + filled, size_t(head.size() - filled));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            m_refusal = Refusal::None;
            return;
        }
        if (got == 0)
            break;
        filled += got;
    }
    head.truncate(filled);
    m_refusal = head.isEmpty()        ? Refusal::Empty
                : looksLikeText(head) ? Refusal::Text
                                      : Refusal::None;
}

OpenedSource::~OpenedSource()
{
    if (m_fd >= 0)
        ::close(m_fd);
    if (m_writeWatch >= 0)
        ::close(m_writeWatch);
}

bool OpenedSource::unchanged() const
{
    // Which file the name leads to now: another one put in its place shows here.
    struct stat now {};
    if (::stat(m_path.constData(), &now) != 0)
        return !m_found;
    if (!m_found || now.st_dev != m_checked.st_dev || now.st_ino != m_checked.st_ino)
        return false;
    // What became of the file that was checked: written in place, it shows here, whatever its
    // name leads to meanwhile.
    if (m_fd >= 0 && ::fstat(m_fd, &now) != 0)
        return false;
    alignas(inotify_event) char event[sizeof(inotify_event) + NAME_MAX + 1];
    if (m_writeWatch >= 0 && ::read(m_writeWatch, event, sizeof event) > 0)
        m_written = true; // the event is read once; the answer must hold for every call
    if (m_written)
        return false;
    return now.st_size == m_checked.st_size && sameTime(now.st_mtim, m_checked.st_mtim);
}

QString OpenedSource::refusalText() const
{
    // The run tells these, and they are translated as its own.
    switch (m_refusal) {
    case Refusal::Empty:
        return QCoreApplication::translate("BatchRun", "the file is empty");
    case Refusal::Text:
        return QCoreApplication::translate("BatchRun", "not a video: the file holds plain text");
    case Refusal::NotAFile:
        return QCoreApplication::translate("BatchRun", "not an ordinary file");
    case Refusal::None:
        break;
    }
    return QString();
}
