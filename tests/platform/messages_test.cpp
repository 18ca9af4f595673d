/*
 * Checks the global message queue: posted messages come out first in, first out, and PollMessage
 * first asks the registered EventPump to bring in window events, which queue behind what is
 * already posted. A pump is registered with SetEventPump and dropped with ForgetEventPump, which
 * ignores any pump other than the current one. The fixture clears the queue around each test and
 * unregisters the pump, since tests register pumps that live on their own stack.
 */
#include "platform/messages.h"

#include <gtest/gtest.h>

#include <vector>

namespace vorlane::platform {
namespace {

class MessagesTest : public testing::Test {
protected:
    void SetUp() override { ClearMessages(); }
    void TearDown() override {
        // The pumps are locals of the test body; leaving one registered would let a later poll
        // call a destroyed object.
        SetEventPump(nullptr);
        ClearMessages();
    }
};

TEST_F(MessagesTest, EmptyQueuePollsFalseAtOnce) {
    Message message;
    EXPECT_FALSE(PollMessage(message));
}

TEST_F(MessagesTest, MessagesComeOutOneAtATimeInOrderOfPosting) {
    PostKeyDown(keyEscape);
    PostDestroy();
    PostQuitMessage(3);
    std::vector<Message> taken;
    Message message;
    while (PollMessage(message)) taken.push_back(message);
    ASSERT_EQ(taken.size(), 3u);
    EXPECT_EQ(taken[0].type, MessageType::KeyDown);
    EXPECT_EQ(taken[0].key, keyEscape);
    EXPECT_EQ(taken[1].type, MessageType::Destroy);
    EXPECT_EQ(taken[2].type, MessageType::Quit);
    EXPECT_EQ(taken[2].exitCode, 3);
}

TEST_F(MessagesTest, PollBringsInWindowEventsBehindPostedMessages) {
    struct OneKeyPump : EventPump {
        int pumps = 0;
        void PumpEvents() override {
            // Only the first pump posts, so the key is queued behind the Destroy posted earlier.
            if (pumps++ == 0) PostKeyDown('A');
        }
    } pump;
    SetEventPump(&pump);
    PostDestroy();
    Message message;
    ASSERT_TRUE(PollMessage(message));
    EXPECT_EQ(message.type, MessageType::Destroy);
    ASSERT_TRUE(PollMessage(message));
    EXPECT_EQ(message.type, MessageType::KeyDown);
    EXPECT_EQ(message.key, static_cast<std::uint32_t>('A'));
    EXPECT_FALSE(PollMessage(message));
    // Every poll pumps, including the one that finds the queue empty: three polls, three pumps.
    EXPECT_EQ(pump.pumps, 3);
}

TEST_F(MessagesTest, OnlyTheCurrentPumpCanBeForgotten) {
    struct CountingPump : EventPump {
        int pumps = 0;
        void PumpEvents() override { ++pumps; }
    } older, newer;
    SetEventPump(&newer);
    // Forgetting a pump that is not current changes nothing; newer is still pumped.
    ForgetEventPump(&older);
    Message message;
    PollMessage(message);
    EXPECT_EQ(newer.pumps, 1);
    ForgetEventPump(&newer);
    PollMessage(message);
    // Once newer is forgotten, polling no longer calls it, and older was never called.
    EXPECT_EQ(newer.pumps, 1);
    EXPECT_EQ(older.pumps, 0);
}

}  // namespace
}  // namespace vorlane::platform
