/*
 * Feeds single messages to the window procedure and compares the message types it posts: Escape
 * posts a destroy request, other keys post nothing, and a destroy posts a quit with exit code
 * zero.
 */
#include "shell/window_proc.h"

#include <gtest/gtest.h>

#include <vector>

namespace vorlane {
namespace {

using platform::Message;
using platform::MessageType;

// Drains the queue in order, so the list keeps the sequence in which the procedure posted.
std::vector<Message> TakeAll() {
    std::vector<Message> taken;
    Message message;
    while (platform::PollMessage(message)) taken.push_back(message);
    return taken;
}

TEST(WindowProc, EscapeAsksForDestructionAndDestructionForQuitting) {
    struct Case {
        const char* name;
        Message message;
        std::vector<MessageType> posted;
    };
    const Case cases[] = {
        {"Escape", {MessageType::KeyDown, platform::keyEscape, 0}, {MessageType::Destroy}},
        {"another key", {MessageType::KeyDown, 'A', 0}, {}},
        {"Return", {MessageType::KeyDown, platform::keyReturn, 0}, {}},
        {"destroy", {MessageType::Destroy, 0, 0}, {MessageType::Quit}},
    };
    for (const Case& c : cases) {
        // Cleared before each case so that one case's postings are not counted in the next.
        platform::ClearMessages();
        WindowProc(c.message);
        std::vector<MessageType> posted;
        for (const Message& message : TakeAll()) {
            posted.push_back(message.type);
            if (message.type == MessageType::Quit) {
                EXPECT_EQ(message.exitCode, 0) << c.name;
            }
        }
        EXPECT_EQ(posted, c.posted) << c.name;
    }
}

}  // namespace
}  // namespace vorlane
