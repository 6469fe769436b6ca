#pragma once

#include <QLocale>
#include <QString>

// What decides whether the start-up picture is shown, and which picture it is.

// True when the stored "ShowAgain" text is a number equal to 0 under `locale`'s number rules.
// A text that is not a number turns the splash off, like any non-zero number.
bool splashTurnedOn(const QString &showAgain, const QLocale &locale);

// The program folder + "/Splash/" + the first ordinary file of that folder in name order (case
// ignored, then exact case to break ties); "" when the folder is missing or holds no such file.
// Folders and hidden files are passed over; any files after the first are never looked at.
QString splashPicturePath(const QString &programFolder);
