#pragma once

#include "platform/seams.h"

#include <QString>
#include <QStringList>

// Folder routines shared by the folder adder, drag and drop, the sample files and the results
// window.

// The folder picker: a file-system folder, or "" when cancelled.
QString BrowseForFolder(FolderPicker &picker, QWidget *owner, const QString &title);
