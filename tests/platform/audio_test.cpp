/*
 * Tests the audio devices and WAV recording: a headless device whose play position follows a
 * clock, an SDL2 device run on SDL's own drivers, and WavWriter's header. The clock is either a
 * manual one that the fixture installs or the system's steady clock. Tests pick the backend and
 * recording path with SetRunOptions before OpenAudioDevice, and the fixture restores default
 * options after each test. Recordings go to a temporary file while the device plays and are read
 * back once the device is reset and destroyed, then checked byte by byte against the looped ring.
 * FinishAudioRecording hands out a failed recording open once.
 */
#include "platform/audio.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "platform/manual_clock.h"
#include "platform/run_options.h"
#include "platform/wav_writer.h"

namespace vorlane::platform {
namespace {

using std::chrono::milliseconds;

// 44,000 frames a second is a whole 44 frames a millisecond, so every millisecond count below is a
// whole number of frames.
constexpr int rate = 44000;
// Each frame is two 16-bit channels, 4 bytes, so a millisecond plays 44 x 4 = 176 bytes.
constexpr std::uint64_t bytesPerMs = rate / 1000 * 4;

std::vector<std::uint8_t> ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::uint32_t Le32(const std::vector<std::uint8_t>& b, std::size_t at) {
    // The top byte is widened before its shift so that a byte of 0x80 or more is not shifted into
    // the sign bit of int.
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

std::filesystem::path TempPath(const char* name) {
    // The process id keeps test runs in separate processes from writing the same file.
    return std::filesystem::temp_directory_path() / (std::string(name) + "_" + std::to_string(getpid()) + ".wav");
}

void WaitMs(int ms) { std::this_thread::sleep_for(milliseconds(ms)); }

// Headless devices play by a clock the test moves.
class AudioDeviceTest : public ::testing::Test {
protected:
    // Restores the default options so that a recording path or backend set by one test does not
    // reach the next.
    void TearDown() override { SetRunOptions(RunOptions{}); }

    ManualAudioClock clock;
    // Installs clock for the headless devices for the life of the fixture; being declared after
    // clock, it is constructed after it and destroyed before it.
    ScopedAudioClock useClock{clock};
};

TEST_F(AudioDeviceTest, HeadlessIsTheDefaultAndCountsNothingBeforePlaying) {
    auto device = OpenAudioDevice(rate);
    ASSERT_NE(device, nullptr);
    // Time passes without PlayLoop, so the count stays at zero.
    clock.Advance(milliseconds(20));
    EXPECT_EQ(device->BytesPlayed(), 0u);
}

TEST_F(AudioDeviceTest, HeadlessPlayPositionIsTheTimeSincePlayLoopInWholeFrames) {
    auto device = OpenHeadlessAudioDevice(rate);
    // 880 frames, 20 ms at this rate; the counts below run well past its 3,520 bytes, so the
    // position is not bounded by the ring.
    std::vector<std::int16_t> ring(2 * 880, 0);
    clock.Set(milliseconds(5));
    device->PlayLoop(ring);
    EXPECT_EQ(device->BytesPlayed(), 0u);
    // 100 ms after the PlayLoop at 5 ms: 100 x 176 = 17,600 bytes.
    clock.Advance(milliseconds(100));
    EXPECT_EQ(device->BytesPlayed(), 100 * bytesPerMs);
    // A frame lasts 22,727.27 ns: a nanosecond short of two frames' time still counts one.
    clock.Set(milliseconds(5) + std::chrono::nanoseconds(45'454));
    EXPECT_EQ(device->BytesPlayed(), 4u);
    // 45,455 ns reaches the 45,454.54 ns of two frames, so the count becomes 8 bytes.
    clock.Advance(std::chrono::nanoseconds(1));
    EXPECT_EQ(device->BytesPlayed(), 8u);
    // PlayLoop starts the count again.
    device->PlayLoop(ring);
    // Measured from this second PlayLoop at 5.045455 ms, not from the first one.
    clock.Advance(milliseconds(1));
    EXPECT_EQ(device->BytesPlayed(), bytesPerMs);
    // After Reset the count stays at zero however much time passes.
    device->Reset();
    clock.Advance(milliseconds(10));
    EXPECT_EQ(device->BytesPlayed(), 0u);
}

TEST_F(AudioDeviceTest, PlayTimeOfFramesIsTheFirstMomentTheCountReachesThem) {
    struct Case {
        int rate;
        std::uint64_t frames;
        std::int64_t ns;  // ceil(frames x 10^9 / rate), worked out by hand
    };
    // For each case PlayTimeOfFrames must match the hand figure, and a fresh device started at 0
    // must count exactly that many frames at that time and one fewer a nanosecond earlier.
    const Case cases[] = {
        {44000, 0, 0},
        {44000, 1, 22'728},                                          // 22,727.27...
        {44000, 880, 20'000'000},                                    // one 20 ms block, exactly
        {44100, 1, 22'676},                                          // 22,675.73...
        {44100, 44'101, 1'000'022'676},                              // a second and one frame
        {192000, 3, 15'625},                                         // exactly
        {48000, 48'000ull * 86'400 * 365, 31'536'000'000'000'000},  // a year: no overflow
    };
    for (const Case& c : cases) {
        // In the year case frames x 10^9 is about 1.5 x 10^21, far past the int64 limit of about
        // 9.2 x 10^18, so a plain 64-bit product would overflow.
        const auto time = PlayTimeOfFrames(c.frames, c.rate);
        EXPECT_EQ(time.count(), c.ns) << c.frames << " frames at " << c.rate;
        auto device = OpenHeadlessAudioDevice(c.rate);
        // Four frames are enough, since the count keeps running past the end of the ring.
        std::vector<std::int16_t> ring(2 * 4, 0);
        clock.Set(std::chrono::nanoseconds(0));
        device->PlayLoop(ring);
        clock.Set(time);
        EXPECT_EQ(device->BytesPlayed(), c.frames * 4) << c.frames << " frames at " << c.rate;
        // At zero frames there is no earlier frame to check.
        if (c.frames > 0) {
            clock.Set(time - std::chrono::nanoseconds(1));
            EXPECT_EQ(device->BytesPlayed(), (c.frames - 1) * 4) << c.frames << " frames at " << c.rate;
        }
    }
}

// Without a clock of the test's the device plays by the system's: it has played at least the time
// slept since PlayLoop, and no more than the time that passed around the sleep.
TEST(HeadlessAudioDevice, PlaysByTheSystemClockUnlessToldOtherwise) {
    // Outside the fixture no manual clock is installed.
    auto device = OpenHeadlessAudioDevice(rate);
    std::vector<std::int16_t> ring(2 * 880, 0);
    const auto before = std::chrono::steady_clock::now();
    device->PlayLoop(ring);
    WaitMs(30);
    const std::uint64_t played = device->BytesPlayed();
    const auto passed = std::chrono::steady_clock::now() - before;
    // The count moves in whole 4-byte frames.
    EXPECT_EQ(played % 4, 0u);
    EXPECT_GE(played, 30 * bytesPerMs);
    // The frames that fit in the measured time, in bytes, plus one frame of slack for rounding.
    EXPECT_LE(played, static_cast<std::uint64_t>(std::chrono::duration<double>(passed).count() * rate) * 4 + 4);
}

TEST_F(AudioDeviceTest, RecordingHoldsWhatWasPlayedLoopingTheRing) {
    const auto path = TempPath("audio_record");
    RunOptions options;
    options.recordAudioPath = path.string();
    // OpenAudioDevice reads the options, so they are set before it.
    SetRunOptions(options);
    // A short ring with a distinct value in every slot, played several times over.
    std::vector<std::int16_t> ring(2 * 100);
    // Values run from -250 to 347 in steps of 3, each distinct and within int16, so any sample out
    // of place shows.
    for (std::size_t i = 0; i < ring.size(); ++i) ring[i] = static_cast<std::int16_t>(i * 3 - 250);
    std::uint64_t played = 0;
    {
        // The device is destroyed at the end of this block, before the file is read back.
        auto device = OpenAudioDevice(rate);
        ASSERT_NE(device, nullptr);
        device->PlayLoop(ring);
        clock.Advance(milliseconds(30));
        played = device->BytesPlayed();
        device->Reset();  // the recording ends here, however long the device stays open
        clock.Advance(milliseconds(20));
    }
    const auto bytes = ReadFile(path);
    std::filesystem::remove(path);
    // The WAV header is 44 bytes, with the sample rate at offset 24 and the data length at offset
    // 40.
    ASSERT_GE(bytes.size(), 44u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "RIFF");
    EXPECT_EQ(Le32(bytes, 24), static_cast<std::uint32_t>(rate));
    const std::uint32_t dataBytes = Le32(bytes, 40);
    EXPECT_EQ(dataBytes, bytes.size() - 44);
    // 30 ms at 44 frames a millisecond: the ring of 100 frames played 13.2 times.
    EXPECT_EQ(played, 30 * bytesPerMs);
    EXPECT_EQ(dataBytes, played);
    // Each 16-bit value in the data is compared with the ring slot it should come from, wrapping
    // every 200 values.
    for (std::size_t v = 0; v < dataBytes / 2; ++v) {
        const auto value = static_cast<std::int16_t>(bytes[44 + 2 * v] | bytes[45 + 2 * v] << 8);
        ASSERT_EQ(value, ring[v % ring.size()]) << "value " << v;
    }
}

TEST_F(AudioDeviceTest, Sdl2DeviceFeedsItsCallbackFromTheLoopingRing) {
    // SDL's own silent driver runs the audio callback without a sound card.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    RunOptions options;
    options.backend = Backend::Sdl2;
    SetRunOptions(options);
    auto device = OpenAudioDevice(rate);
    ASSERT_NE(device, nullptr);
    std::vector<std::int16_t> ring(2 * 880, 7);
    device->PlayLoop(ring);
    std::uint64_t played = 0;
    // The count is polled every 10 ms, for up to two seconds, until it passes the ring's 1,760
    // values x 2 = 3,520 bytes.
    for (int waited = 0; waited < 2000 && played <= ring.size() * 2; waited += 10) {
        WaitMs(10);
        played = device->BytesPlayed();
    }
    EXPECT_GT(played, ring.size() * 2);  // round the ring at least once
    device->Reset();
    // Reset brings the count to zero at once.
    EXPECT_EQ(device->BytesPlayed(), 0u);
}

TEST_F(AudioDeviceTest, UnwritableRecordingPathFailsTheOpenAndIsReportedOnce) {
    RunOptions options;
    options.recordAudioPath = "/nonexistent-folder/out.wav";
    SetRunOptions(options);
    // A recording file that cannot be created makes the open fail outright.
    EXPECT_EQ(OpenAudioDevice(rate), nullptr);
    std::string error;
    // The first call hands out the stored failure; the second finds nothing left to report.
    EXPECT_FALSE(FinishAudioRecording(error));
    EXPECT_EQ(error, "cannot write /nonexistent-folder/out.wav");
    EXPECT_TRUE(FinishAudioRecording(error));
}

TEST_F(AudioDeviceTest, RecordingIsMadeWithoutASoundCard) {
    // No SDL driver has this name, so SDL cannot play, yet the device must still open and record
    // by the manual clock.
    setenv("SDL_AUDIODRIVER", "vorlane-no-such-driver", 1);
    const auto path = TempPath("audio_no_card");
    RunOptions options;
    options.backend = Backend::Sdl2;
    options.recordAudioPath = path.string();
    SetRunOptions(options);
    {
        auto device = OpenAudioDevice(rate);
        // The variable is cleared right after the open so that no later test sees the bad driver.
        unsetenv("SDL_AUDIODRIVER");
        ASSERT_NE(device, nullptr);
        std::vector<std::int16_t> ring(2 * 880, 5);
        device->PlayLoop(ring);
        clock.Advance(milliseconds(30));
        device->Reset();
    }
    const auto bytes = ReadFile(path);
    std::filesystem::remove(path);
    // 30 ms of samples, 30 x 176 = 5,280 bytes, after the 44-byte header.
    ASSERT_EQ(bytes.size(), 44 + 30 * bytesPerMs);
    // The low byte of the first sample, which is 5.
    EXPECT_EQ(bytes[44], 5);
    std::string error;
    // The missing driver is not reported as a recording error.
    EXPECT_TRUE(FinishAudioRecording(error)) << error;
}

TEST(WavWriter, HeaderDescribesSixteenBitStereoAndTheDataLength) {
    const auto path = TempPath("wav_writer");
    WavWriter wav;
    ASSERT_TRUE(wav.Open(path.string(), 22050));
    // The extremes of int16 check that signed values are stored unchanged.
    const std::vector<std::int16_t> values{1, -1, 32767, -32768};
    EXPECT_TRUE(wav.Write(values));
    EXPECT_TRUE(wav.Close());
    const auto bytes = ReadFile(path);
    std::filesystem::remove(path);
    // Four values of 2 bytes each follow the header.
    ASSERT_EQ(bytes.size(), 44u + 8u);
    EXPECT_EQ(std::string(bytes.begin() + 8, bytes.begin() + 16), "WAVEfmt ");
    // The RIFF size counts everything after its own 8 bytes: 36 header bytes plus 8 bytes of data.
    EXPECT_EQ(Le32(bytes, 4), 36u + 8u);
    EXPECT_EQ(bytes[20] | bytes[21] << 8, 1);   // PCM
    EXPECT_EQ(bytes[22] | bytes[23] << 8, 2);   // channels
    EXPECT_EQ(Le32(bytes, 24), 22050u);
    // Bytes a second: 22,050 frames x 4 bytes.
    EXPECT_EQ(Le32(bytes, 28), 22050u * 4);
    EXPECT_EQ(bytes[32] | bytes[33] << 8, 4);   // block align
    EXPECT_EQ(bytes[34] | bytes[35] << 8, 16);  // bits
    EXPECT_EQ(std::string(bytes.begin() + 36, bytes.begin() + 40), "data");
    EXPECT_EQ(Le32(bytes, 40), 8u);
    EXPECT_EQ(bytes[50], 0x00);
    EXPECT_EQ(bytes[51], 0x80);  // -32768, little-endian
}

}  // namespace
}  // namespace vorlane::platform
