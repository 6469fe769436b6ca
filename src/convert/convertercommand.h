#pragma once

#include <QString>
#include <QStringList>

// ffmpeg beside the program when it is there and executable, else the one on PATH, else the
// path beside the program (which then fails to start, so every source fails).
QString converterPath(const QString &programFolder);
// The converter's fixed options around the two paths, each path one argument.
QStringList converterArguments(const QString &sourcePath, const QString &workPath);
