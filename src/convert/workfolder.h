#pragma once

#include <QProcessEnvironment>
#include <QString>

// The folder named by the environment variable "temp" (the name compared without regard to
// case) when it is set and not empty, otherwise the system's temporary folder.
QString
workFolderBase(const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment());

// The folder the converter writes into: "quenlide-<uid>" inside `base`, created owner-only and
// used only when it is a real folder (not a link) owned by this user that nobody else can
// enter. Otherwise a fresh folder with a unique name is made in `base`, also owner-only; so a
// link planted by another user is never written through. "" when neither can be had.
QString privateWorkFolder(const QString &base);
