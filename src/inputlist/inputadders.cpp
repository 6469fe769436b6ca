#include "inputlist/inputadders.h"

#include "inputlist/inputlist.h"
#include "settings/errorreport.h"
#include "settings/settings.h"
#include "util/fileutil.h"
#include "widgets/folderpicker.h"

#include <QFileInfo>
#include <QUrl>

QString folderListEntry(const QString &folder)
{
    return folder + QLatin1Char('/');
}

QString folderRowPath(const QString &entry, const QString &name)
{
    return entry.chopped(1) + QLatin1Char('/') + name;
}

QString dialogRowPath(const QString &pickedPath)
{
    const QFileInfo picked(pickedPath);
    return repairRootSeparator(picked.path() + QLatin1Char('/') + picked.fileName());
}

void AddFilesByDialog(TrappingHandler &handler, const AdderWindow &window)
{
    // The dialog is set up afresh on every click: no name preselected, the title, the one
    // filter entry, several files allowed.
    QStringList picked;
    handler.step(108, [&] {
        picked =
            window.context.seams.files.openFiles(window.owner, kAddFilesTitle, kAddFilesFilter);
    });
    if (handler.test(110, [&] { return picked.isEmpty(); }))
        return;
    if (handler.test(114, [&] { return picked.size() == 1; })) {
        // One file: the path exactly as the dialog returned it.
        QString path;
        handler.step(116, [&] { path = picked.value(0); });
        handler.step(118, [&] { window.list.AddInputFile(path); });
        return;
    }
    if (handler.test(120, [&] { return picked.size() > 1; })) {
        for (const QString &file : std::as_const(picked)) {
            QString path;
            handler.step(128, [&] { path = dialogRowPath(file); });
            handler.step(132, [&] { window.list.AddInputFile(path); });
        }
    }
}

void AddFolderByExtension(TrappingHandler &handler, const AdderWindow &window)
{
    const Seams &seams = window.context.seams;
    QString answer;
    handler.step(100, [&] {
        answer =
            seams.prompt.ask(window.owner, kExtensionPrompt, kApplicationTitle, kExtensionDefault);
    });
    if (handler.test(102, [&] { return answer.isEmpty(); }))
        return;
    // Stored before the folder is chosen, so it is kept even when the picker is cancelled.
    handler.step(104, [&] { WriteSetting(kExtensionKey, answer); });
    QString folder;
    handler.step(106,
                 [&] { folder = BrowseForFolder(seams.folders, window.owner, kAddFolderTitle); });
    if (handler.test(108, [&] { return folder.isEmpty(); }))
        return;
    handler.step(110, [&] { window.setPointer(11); });
    QStringList folderList;
    handler.step(112, [&] { folderList = QStringList{folderListEntry(folder)}; });
    handler.step(114, [&] { AddSubfolders(folderList, true, window.yield, window.stopped); });
    const QString pattern = QStringLiteral("*.") + answer;
    for (const QString &entry : std::as_const(folderList)) {
        // A large tree takes a while to list as well; keep the window alive between folders.
        window.yield();
        // The program is ending: nothing more is added, and the window is gone.
        if (walkStopped(window.stopped))
            return;
        QStringList names;
        handler.step(120, [&] { names = ListFiles(entry.chopped(1), pattern); });
        for (const QString &name : std::as_const(names)) {
            if (handler.test(124, [&] { return name.startsWith(QLatin1Char('~')); }))
                continue;
            QString path;
            handler.step(126, [&] { path = folderRowPath(entry, name); });
            handler.step(128, [&] { window.list.AddInputFile(repairRootSeparator(path)); });
        }
    }
    handler.step(132, [&] { window.setPointer(0); });
}

void AddSampleFiles(TrappingHandler &handler, const AdderWindow &window)
{
    const QString samples = window.context.programFolder + QStringLiteral("/Samples");
    QStringList names;
    handler.step(100, [&] { names = ListFiles(samples, QStringLiteral("*.*")); });
    for (const QString &name : std::as_const(names))
        handler.step(104, [&] { window.list.AddInputFile(samples + QLatin1Char('/') + name); });

    // Asked on every click, also when there was nothing to add.
    MessageAnswer answer = MessageAnswer::No;
    handler.step(106, [&] {
        MessageRequest question;
        question.parent = window.owner;
        question.text = kOpenSamplesQuestion;
        question.title = kApplicationTitle;
        question.buttons = MessageButtons::YesNo;
        question.icon = MessageIcon::None;
        question.defaultButton = MessageAnswer::Yes;
        answer = window.context.seams.messages.show(question);
    });
    handler.step(108, [&] {
        // Handed to the desktop and not waited for; its outcome is not looked at.
        if (answer == MessageAnswer::Yes)
            window.context.seams.desktop.open(QUrl::fromLocalFile(samples + QLatin1Char('/')));
    });
}

namespace {

void addDroppedItem(InputList &list, const QString &dropped, const WalkYield &yield,
                    const WalkStopped &stopped)
{
    // File lists name folders without a trailing separator; some sources add one.
    QString path = dropped;
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    const QFileInfo info(path);
    // Gone since the drag began (or a link to nothing): there is nothing to add.
    if (!info.exists())
        return;
    // A hidden folder is not found by the folder test and so counts as a file. A dropped link
    // to a folder is walked like the folder: the user chose it, and links inside are not
    // followed.
    const bool isFolder = info.isDir() && !info.fileName().startsWith(QLatin1Char('.'));
    if (!isFolder) {
        list.AddInputFile(dropped);
        return;
    }
    QStringList folderList{folderListEntry(path)};
    AddSubfolders(folderList, true, yield, stopped);
    for (const QString &entry : std::as_const(folderList)) {
        yield();
        if (walkStopped(stopped))
            return;
        const QStringList names = ListFiles(entry.chopped(1), QStringLiteral("*.*"));
        for (const QString &name : names) {
            if (!name.startsWith(QLatin1Char('~')))
                list.AddInputFile(folderRowPath(entry, name));
        }
    }
}

} // namespace

void AddDroppedItems(InputList &list, const QStringList &paths, const WalkYield &yield,
                     const WalkStopped &stopped)
{
    // Copied: the drop's list must not change under the walk.
    const QStringList items = paths;
    for (const QString &item : items) {
        if (walkStopped(stopped))
            return;
        // A drop has no error report: an item that fails is passed over, and the rows already
        // added stay.
        try {
            addDroppedItem(list, item, yield, stopped);
        } catch (const std::exception &) {
        }
    }
}
