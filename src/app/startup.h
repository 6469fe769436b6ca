#pragma once

#include "platform/services.h"

#include <memory>

class MainWindow;

// The main window in the desktop's language (LANGUAGE, LC_ALL, LC_MESSAGES, LANG), where one is
// shipped in "translations" beside the program: the translations go in before the window makes
// its first text.
std::unique_ptr<MainWindow> makeMainWindow(const AppContext &context);
