/*
 * Holds one process-wide queue behind a mutex, so any thread may post. Polling first lets the
 * registered pump move window events in, then takes the oldest message.
 */
#include "platform/messages.h"

#include <deque>
#include <mutex>

namespace vorlane::platform {
namespace {

std::mutex queueMutex;
std::deque<Message> queue;
EventPump* eventPump = nullptr;

}  // namespace

void SetEventPump(EventPump* pump) { eventPump = pump; }

void ForgetEventPump(EventPump* pump) {
    if (eventPump == pump) eventPump = nullptr;
}

bool PollMessage(Message& out) {
    // The pump runs before the lock is taken, because it posts into this same queue.
    if (eventPump != nullptr) eventPump->PumpEvents();
    std::lock_guard lock(queueMutex);
    if (queue.empty()) return false;
    out = queue.front();
    queue.pop_front();
    return true;
}

void PostMessage(const Message& message) {
    std::lock_guard lock(queueMutex);
    queue.push_back(message);
}

void PostKeyDown(std::uint32_t key) { PostMessage({MessageType::KeyDown, key, 0}); }

void PostDestroy() { PostMessage({MessageType::Destroy, 0, 0}); }

void PostQuitMessage(int exitCode) { PostMessage({MessageType::Quit, 0, exitCode}); }

void ClearMessages() {
    std::lock_guard lock(queueMutex);
    queue.clear();
}

}  // namespace vorlane::platform
