#pragma once

#include "platform/services.h"

inline const QUrl kHomePage = QUrl(QStringLiteral("https://quenlide.example.com/"));

// On about one start in a hundred, hands the maker's home page to the desktop (not waited for).
// Returns whether it did.
bool MaybeOpenHomePage(RandomSource &random, DesktopOpener &desktop);
