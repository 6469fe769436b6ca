#include "inputlist/inputadders.h"

#include "inputlist/addqueue.h"
#include "inputlist/folderroutines.h"
#include "inputlist/inputlist.h"
#include "settings/errorreport.h"
#include "settings/settings.h"
#include "util/fileutil.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QUrl>
#include <memory>

namespace {

// An add of rows known at once, each appended in the handler's step `line`.
AddRequest rowsAdd(const std::shared_ptr<TrappingHandler> &handler, InputList &list,
                   const QStringList &rows, int line)
{
    AddRequest add;
    for (const QString &row : rows)
        add.items.append(AddItem{AddItem::Kind::Row, row, {}});
    add.addRow = [handler, &list, line](const QString &row) {
        handler->step(line, [&] { list.AddInputFile(row); });
    };
    return add;
}

// Tells the user, once an add's rows are in, how many files and folders it had to leave out.
std::function<void(int)> leftOutReport(const AdderContext &window)
{
    return [&messages = window.context.services.messages, owner = window.owner](int count) {
        const QString text =
            count == 1
                ? QCoreApplication::translate(
                      "InputAdders", "1 file or folder was not added: its name is not valid "
                                     "UTF-8 text (a folder is left out with all it holds). "
                                     "Rename it to add it.")
                : QCoreApplication::translate(
                      "InputAdders",
                      "%n files or folders were not added: their names are not valid UTF-8 text "
                      "(a folder is left out with all it holds). Rename them to add them.",
                      nullptr, count);
        showPlainMessage(messages, owner, text, MessageIcon::Warning);
    };
}

} // namespace

QString adderText(const char *text)
{
    return QCoreApplication::translate("InputAdders", text);
}

QString dialogRowPath(const QString &pickedPath)
{
    const QFileInfo picked(pickedPath);
    return repairRootSeparator(picked.path() + QLatin1Char('/') + picked.fileName());
}

static void addPickedFiles(TrappingHandler &handler, const AdderContext &window,
                           const QStringList &picked)
{
    if (handler.test(110, [&] { return picked.isEmpty(); }))
        return;
    const auto rowsHandler = std::make_shared<TrappingHandler>(handler);
    if (handler.test(114, [&] { return picked.size() == 1; })) {
        // One file: the path exactly as the dialog returned it.
        QString path;
        handler.step(116, [&] { path = picked.value(0); });
        window.adds.add(rowsAdd(rowsHandler, window.list, {path}, 118));
        return;
    }
    if (handler.test(120, [&] { return picked.size() > 1; })) {
        QStringList rows;
        for (const QString &file : picked) {
            QString path;
            handler.step(128, [&] { path = dialogRowPath(file); });
            rows.append(path);
        }
        window.adds.add(rowsAdd(rowsHandler, window.list, rows, 132));
    }
}

void AddFilesByDialog(const TrappingHandler &handler, const AdderContext &window)
{
    // The dialog is set up afresh on every click: no name preselected, the title, the one
    // filter entry, several files allowed. A dialog that cannot open adds nothing.
    auto steps = std::make_shared<TrappingHandler>(handler);
    steps->step(108, [&] {
        window.context.services.files.openFiles(
            window.owner, adderText(kAddFilesTitle), adderText(kAddFilesFilter),
            [steps, window](const QStringList &picked) { addPickedFiles(*steps, window, picked); });
    });
}

static void walkPickedFolder(TrappingHandler &handler, const AdderContext &window,
                             const QString &extension, const QString &folder)
{
    if (handler.test(108, [&] { return folder.isEmpty(); }))
        return;
    // The walk's steps run when its turn comes, after this click has returned.
    const auto walk = std::make_shared<TrappingHandler>(handler);
    AddRequest add;
    add.started = [walk, setPointer = window.setPointer] {
        walk->step(110, [&] { setPointer(11); });
    };
    handler.step(112, [&] {
        add.items.append(AddItem{AddItem::Kind::Folder, folderListEntry(folder),
                                 QStringLiteral("*.") + extension});
    });
    // A walk that breaks off keeps the rows of the folders listed before; the rest is not added.
    add.walkFailed = [walk](const QString &description) {
        walk->step(114, [&] { throw QuenlideError(description); });
    };
    add.addRow = [walk, &list = window.list](const QString &path) {
        walk->step(128, [&] { list.AddInputFile(repairRootSeparator(path)); });
    };
    add.finished = [walk, setPointer = window.setPointer] {
        walk->step(132, [&] { setPointer(0); });
    };
    // Cut short (the program ending), the walk still takes its hourglass back.
    add.cancelled = add.finished;
    add.reportLeftOut = leftOutReport(window);
    window.adds.add(std::move(add));
}

static void pickFolderFor(TrappingHandler &handler, const AdderContext &window,
                          const QString &extension)
{
    if (handler.test(102, [&] { return extension.isEmpty(); }))
        return;
    // Stored before the folder is chosen, so it is kept even when the picker is cancelled.
    handler.step(104, [&] { WriteSetting(kExtensionKey, extension); });
    auto steps = std::make_shared<TrappingHandler>(handler);
    steps->step(106, [&] {
        window.context.services.folders.pickFolder(
            window.owner, adderText(kAddFolderTitle),
            [steps, window, extension](const QString &folder) {
                walkPickedFolder(*steps, window, extension, folder);
            });
    });
}

void AddFolderByExtension(const TrappingHandler &handler, const AdderContext &window)
{
    auto steps = std::make_shared<TrappingHandler>(handler);
    steps->step(100, [&] {
        window.context.services.prompt.ask(
            window.owner, adderText(kExtensionPrompt), kApplicationTitle, kExtensionDefault,
            [steps, window](const QString &answer) { pickFolderFor(*steps, window, answer); });
    });
}

void AddSampleFiles(const TrappingHandler &handler, const AdderContext &window)
{
    const QString samples = window.context.programFolder + QStringLiteral("/Samples");
    const auto rowsHandler = std::make_shared<TrappingHandler>(handler);
    QStringList rows;
    rowsHandler->step(100, [&] {
        for (const QString &name : ListFiles(samples, QStringLiteral("*.*")))
            rows.append(samples + QLatin1Char('/') + name);
    });
    AddRequest add = rowsAdd(rowsHandler, window.list, rows, 104);
    // Asked on every click, also when there was nothing to add, once the rows are in the list
    // (many go in over several turns of the event loop). Not when the add is cut short.
    add.finished = [rowsHandler, samples, owner = window.owner,
                    &services = window.context.services] {
        const auto offerFolder = [rowsHandler, samples, &services](MessageAnswer answer) {
            rowsHandler->step(108, [&] {
                // Handed to the desktop and not waited for; its outcome is not looked at.
                if (answer == MessageAnswer::Yes)
                    services.desktop.open(QUrl::fromLocalFile(samples + QLatin1Char('/')));
            });
        };
        MessageRequest question;
        question.parent = owner;
        question.text = adderText(kOpenSamplesQuestion);
        question.title = kApplicationTitle;
        question.buttons = MessageButtons::YesNo;
        question.icon = MessageIcon::None;
        question.defaultButton = MessageAnswer::Yes;
        // A question that cannot be asked is answered No.
        if (!rowsHandler->step(106, [&] { services.messages.open(question, offerFolder); }))
            offerFolder(MessageAnswer::No);
    };
    window.adds.add(std::move(add));
}

void AddDroppedItems(const AdderContext &window, const QStringList &paths, int leftOut)
{
    // A drop has no error report and leaves the pointer alone.
    AddRequest add;
    for (const QString &path : paths)
        add.items.append(AddItem{AddItem::Kind::Dropped, path, {}});
    add.addRow = [&list = window.list](const QString &row) { list.AddInputFile(row); };
    add.leftOut = leftOut;
    add.reportLeftOut = leftOutReport(window);
    window.adds.add(std::move(add));
}
