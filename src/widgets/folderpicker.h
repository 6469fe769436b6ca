#pragma once

#include "platform/seams.h"

#include <QString>

// The folder picker shared by the folder adder and the results window's "..." button: a
// file-system folder, or "" when cancelled.
QString BrowseForFolder(FolderPicker &picker, QWidget *owner, const QString &title);
