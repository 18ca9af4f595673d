#pragma once
// The program's message queue: key presses and window events from the window system, and messages
// posted by the program itself. Polled without ever waiting.

#include <cstdint>

namespace vorlane::platform {

enum class MessageType {
    KeyDown,  // key holds the key code; held keys repeat
    Destroy,  // the window is going away (also what a close request becomes)
    Quit,     // the program should end; exitCode says how
};

// Key codes of the keys the program knows by name; letters and digits are their upper-case ASCII.
inline constexpr std::uint32_t keyEscape = 0x1B;
inline constexpr std::uint32_t keyReturn = 0x0D;
inline constexpr std::uint32_t keySpace = 0x20;

struct Message {
    MessageType type = MessageType::KeyDown;
    std::uint32_t key = 0;
    int exitCode = 0;
};

// Whatever brings the window system's events in; the window registers itself as the pump.
class EventPump {
public:
    virtual ~EventPump() = default;
    // Moves every pending window-system event into the queue.
    virtual void PumpEvents() = 0;
};
void SetEventPump(EventPump* pump);
// Forgets pump if it is the one set (a window going away leaves a newer window's pump alone).
void ForgetEventPump(EventPump* pump);

// Takes the oldest message into out and returns true; false at once when there is none.
bool PollMessage(Message& out);

void PostMessage(const Message& message);
void PostKeyDown(std::uint32_t key);
void PostDestroy();
void PostQuitMessage(int exitCode);

// Drops every waiting message (tests start from an empty queue).
void ClearMessages();

}  // namespace vorlane::platform
