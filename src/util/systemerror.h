#pragma once

#include <QString>

// A short, plain description of a system error number (errno) for the error report box: "Disk
// full", "Permission denied", "File or path not found" and so on. A number the system does not
// know gives "System error <number>", so the text always says something the user can act on.
QString systemErrorText(int errorNumber);

// Says on standard error, as "Quenlide: <what>: <cause>.", why every source of a run fails, which
// the run's one message box does not; `cause` may be empty.
void warnWhyAllSourcesFail(const QString &what, const QString &cause);
