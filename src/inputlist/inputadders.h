#pragma once

#include "platform/services.h"

#include <QString>
#include <QStringList>
#include <functional>

class AddQueue;
class InputList;
class TrappingHandler;
class QWidget;

// The ways of filling the input list, apart from the window that owns the buttons. Each adder
// asks the questions that decide its rows at once and hands its rows to the window's add queue,
// which appends them one at a time with InputList::AddInputFile at the list's then-current end,
// after the rows of the adds asked for before it. A Clear or a removal during a folder walk
// leaves a sound list.

// The adders' texts, translated where they are shown (adderText()).
inline constexpr const char *kAddFilesTitle =
    QT_TRANSLATE_NOOP("InputAdders", "Add File(s) - Hold Ctrl or Shift to select multiple files");
inline constexpr const char *kAddFilesFilter =
    QT_TRANSLATE_NOOP("InputAdders", "Windows Media Video Files (*.wmv)");
inline constexpr const char *kExtensionPrompt =
    QT_TRANSLATE_NOOP("InputAdders", "Enter file extension to load:\r\r(* for all files, txt for "
                                     "all txt files, doc for all doc files, etc.)");
inline constexpr const char *kAddFolderTitle =
    QT_TRANSLATE_NOOP("InputAdders", "Please select folder to add:");
inline constexpr const char *kOpenSamplesQuestion = QT_TRANSLATE_NOOP(
    "InputAdders",
    "Would you like this software to open the folder where these sample files are stored (so "
    "that you can view them before working with them)?");
QString adderText(const char *text);
// Neither is translated: the stored default and the settings key.
inline const QString kExtensionDefault = QStringLiteral("wmv");
inline const QString kExtensionKey = QStringLiteral("Extension");
inline const QString kApplicationTitle = QStringLiteral("Quenlide");

// What the adders need from the main window.
struct AdderContext {
    InputList &list;
    const AppContext &context;
    QWidget *owner = nullptr;            // parent of the dialogs and boxes
    std::function<void(int)> setPointer; // the window's pointer value: 0 default, 11 hourglass
    AddQueue &adds;                      // puts the rows into the list in turn
};

// "Add WMV File(s)": the file dialog; one row per picked file. Steps numbered from 108.
void AddFilesByDialog(const TrappingHandler &handler, const AdderContext &window);

// "Add All WMV File(s) In Folder": asks for the extension (stored as "Extension"), then for the
// folder, and adds the matching files of the folder and all its subfolders, breadth first,
// leaving out names that begin with "~". Once they are in, a box tells how many files and
// folders were left out because their names are not text in the file-name encoding. Steps
// numbered 100 to 132; the walk (from step 110, the hourglass, to step 132, the pointer back to
// the default) runs when its turn comes and ends after this returns.
void AddFolderByExtension(const TrappingHandler &handler, const AdderContext &window);

// "Load Sample/Example Files": every file of "Samples" beside the program, then, once they are
// all in the list, the offer to open that folder on the desktop. Steps numbered 100 to 108.
void AddSampleFiles(const TrappingHandler &handler, const AdderContext &window);

// Files and folders dropped on the list, in the dropped order: a file is added as dropped, a
// folder contributes every file of its tree (names beginning with "~" left out). A hidden folder
// counts as a file. An item that no longer exists is passed over; nothing is reported but how
// many were left out (`leftOut` of the dropped files, and those of the folders), as a folder add
// reports them.
void AddDroppedItems(const AdderContext &window, const QStringList &paths, int leftOut = 0);

// A row of a several-files pick: the picked file's folder, one "/", its name, with the doubled
// separator after the root folder repaired.
QString dialogRowPath(const QString &pickedPath);
