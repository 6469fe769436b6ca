#pragma once

#include <QString>
#include <QStringList>

// The files and folders named on the command line (what the desktop hands over for "Open With"
// and the menu entry's %F) as full paths, in the given order: plain names resolve against
// `currentFolder`, file:// addresses give their local path, anything else (a web address) is
// passed over. Whether the names exist is left to the list, as for a drop.
QStringList commandLinePaths(const QStringList &arguments, const QString &currentFolder);
