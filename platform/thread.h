#pragma once
// Threads that must keep up with a real-time deadline.

#include <thread>

namespace vorlane::platform {

// Starts body on a new thread and raises its scheduling priority as far as the system allows;
// without the right to do so it runs at normal priority.
std::thread StartHighPriorityThread(void (*body)());

}  // namespace vorlane::platform
