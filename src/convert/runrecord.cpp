#include "convert/runrecord.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <sys/stat.h>

namespace {

const QLatin1StringView kFormat("quenlide-run-record-1");

const QList<std::pair<ConversionState, QLatin1StringView>> kStateNames{
    {ConversionState::Waiting, QLatin1StringView("waiting")},
    {ConversionState::Converted, QLatin1StringView("converted")},
    {ConversionState::ConvertedInPart, QLatin1StringView("converted in part")},
    {ConversionState::NotConverted, QLatin1StringView("not converted")}};

QString stateName(ConversionState state)
{
    for (const auto &[known, name] : kStateNames) {
        if (known == state)
            return name;
    }
    return kStateNames.first().second; // one under way is still waiting for its outcome
}

std::optional<ConversionState> stateNamed(const QString &text)
{
    for (const auto &[state, name] : kStateNames) {
        if (name == text)
            return state;
    }
    return std::nullopt;
}

// A result's work file: a plain name in the run's folder, never a path leading elsewhere.
bool isPlainName(const QString &name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && name != QLatin1String(".") &&
           name != QLatin1String("..");
}

// A file freed and made anew may get the same inode number: its time tells the two apart.
qint64 modifiedNs(const struct stat &info)
{
    return qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
}

} // namespace

qsizetype RunRecord::results() const
{
    return std::count_if(files.begin(), files.end(),
                         [](const RecordedFile &file) { return file.isResult(); });
}

bool writeRunRecord(const QString &folder, const RunRecord &record)
{
    QJsonArray files;
    for (const RecordedFile &file : record.files) {
        QJsonObject entry{{"source", file.sourcePath}, {"state", stateName(file.state)}};
        if (!file.note.isEmpty())
            entry.insert("note", file.note);
        if (file.isResult()) {
            entry.insert("name", file.displayName);
            entry.insert("work", file.workName);
            // As text: JSON numbers lose 64-bit values.
            entry.insert("size", QString::number(file.size));
            entry.insert("device", QString::number(file.device));
            entry.insert("inode", QString::number(file.inode));
            entry.insert("modified", QString::number(file.modifiedNs));
        }
        files.append(entry);
    }
    const QJsonObject root{{"format", kFormat},
                           {"started", record.started.toUTC().toString(Qt::ISODateWithMs)},
                           {"files", files}};
    QSaveFile out(folder + QLatin1Char('/') + kRunRecordName);
    return out.open(QIODevice::WriteOnly) &&
           out.write(QJsonDocument(root).toJson(QJsonDocument::Compact)) >= 0 && out.commit();
}

std::optional<RunRecord> readRunRecord(const QString &folder)
{
    QFile in(folder + QLatin1Char('/') + kRunRecordName);
    if (!in.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QJsonObject root = QJsonDocument::fromJson(in.readAll()).object();
    if (root.value("format").toString() != kFormat)
        return std::nullopt;
    RunRecord record;
    record.started = QDateTime::fromString(root.value("started").toString(), Qt::ISODateWithMs);
    if (!record.started.isValid() || !root.value("files").isArray())
        return std::nullopt;
    for (const QJsonValue &value : root.value("files").toArray()) {
        const QJsonObject entry = value.toObject();
        const auto state = stateNamed(entry.value("state").toString());
        if (!state || entry.value("source").toString().isEmpty())
            return std::nullopt;
        RecordedFile file;
        file.sourcePath = entry.value("source").toString();
        file.state = *state;
        file.note = entry.value("note").toString();
        file.displayName = entry.value("name").toString();
        file.workName = entry.value("work").toString();
        file.size = entry.value("size").toString().toLongLong();
        file.device = entry.value("device").toString().toULongLong();
        file.inode = entry.value("inode").toString().toULongLong();
        file.modifiedNs = entry.value("modified").toString().toLongLong();
        if (file.isResult() && (!isPlainName(file.workName) || file.displayName.isEmpty()))
            return std::nullopt;
        record.files.append(file);
    }
    return record;
}

void identifyResult(const QString &folder, RecordedFile &file)
{
    struct stat info {};
    if (::lstat(QFile::encodeName(folder + QLatin1Char('/') + file.workName).constData(), &info) !=
        0)
        return;
    file.size = info.st_size;
    file.device = info.st_dev;
    file.inode = info.st_ino;
    file.modifiedNs = modifiedNs(info);
}

bool resultIsIntact(const QString &folder, const RecordedFile &file)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(folder + QLatin1Char('/') + file.workName).constData(),
                   &info) == 0 &&
           S_ISREG(info.st_mode) && info.st_size == file.size && info.st_size > 0 &&
           quint64(info.st_dev) == file.device && quint64(info.st_ino) == file.inode &&
           modifiedNs(info) == file.modifiedNs;
}

std::optional<RunRecord> offerableRun(const QString &folder, RunRecord record, const QDateTime &now)
{
    if (record.started.secsTo(now) >= kRunRecordKeptDays * 24 * 3600 ||
        record.started > now.addSecs(60))
        return std::nullopt;
    for (RecordedFile &file : record.files) {
        if (file.isResult() && !resultIsIntact(folder, file)) {
            file.state = ConversionState::NotConverted;
            file.note = QCoreApplication::translate(
                "RunRecord", "its converted video was changed or removed after Quenlide ended");
        }
    }
    if (record.results() == 0)
        return std::nullopt;
    return record;
}

RunRecord runRecordOf(const QDateTime &started, const QList<FileOutcome> &done,
                      const QStringList &toDo)
{
    RunRecord record;
    record.started = started;
    record.files.reserve(done.size() + toDo.size());
    for (const FileOutcome &outcome : done) {
        RecordedFile file;
        file.sourcePath = outcome.sourcePath;
        file.state = outcome.state();
        file.note = outcome.note();
        if (outcome.converted()) {
            file.displayName = outcome.displayName;
            file.workName = QFileInfo(outcome.workPath).fileName();
        }
        record.files.append(file);
    }
    for (const QString &path : toDo) {
        RecordedFile file;
        file.sourcePath = path;
        record.files.append(std::move(file));
    }
    return record;
}

void RunRecordWriter::write(const QString &folder, RunRecord record)
{
    m_pool.start([folder, record = std::move(record)]() mutable {
        for (RecordedFile &file : record.files) {
            if (file.isResult())
                identifyResult(folder, file);
        }
        writeRunRecord(folder, record);
    });
}
