#pragma once

#include <chrono>

class QThreadPool;

// The threads for clean-ups that can block in the kernel for as long as a file system does not
// answer: work files, or a save's partial copies, on a network share that went away. The global
// pool would not do: the application object waits for it without limit as the program ends, and
// the process would stay on with its windows gone. Nothing waits for this one without limit.
QThreadPool &cleanUpPool();

// How long the way out waits for its clean-ups. What is unfinished then is left for the next
// start, whose reclaim removes what ended instances left.
inline constexpr std::chrono::milliseconds kCleanUpDeadline{3000};
