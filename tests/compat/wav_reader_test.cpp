// The WAV reader against files the project's own WAV writer makes, and against hand-built files that
// are not what xmrender writes.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench/music/compat/wav_reader.h"
#include "platform/wav_writer.h"

namespace vorlane::compat {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Writes six samples through the WAV writer at 44000 Hz and reads the whole file into memory. It
// deletes the file before decoding, so the reader sees only those bytes. Each sample comes back
// divided by 32768. So -32768 gives -1.0 and 16384 gives 0.5, while 32767 gives 32767/32768 rather
// than 1.0.
TEST(WavReaderTest, ReadsWhatTheWavWriterWrote) {
    // The process id in the name keeps test processes running at the same time from writing the
    // same temporary file.
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("vorlane_wav_reader_" + std::to_string(::getpid()) + ".wav");
    const std::vector<std::int16_t> values = {0, -32768, 32767, 16384, -1, 1};
    platform::WavWriter writer;
    ASSERT_TRUE(writer.Open(path.string(), 44000));
    ASSERT_TRUE(writer.Write(values));
    ASSERT_TRUE(writer.Close());
    std::ifstream in(path, std::ios::binary);
    const Bytes bytes{std::istreambuf_iterator<char>(in), {}};
    in.close();
    std::filesystem::remove(path);

    const std::optional<WavAudio> audio = ReadWav16Stereo(bytes);
    ASSERT_TRUE(audio.has_value());
    EXPECT_EQ(audio->rate, 44000);
    EXPECT_EQ(audio->values, (std::vector<float>{0.0f, -1.0f, 32767.0f / 32768.0f, 0.5f, -1.0f / 32768.0f,
                                                 1.0f / 32768.0f}));
}

// Appends the low count bytes of value, least significant first. For example, Put(b, 0x1234, 2)
// pushes 0x34 and then 0x12.
void Put(Bytes& bytes, std::uint32_t value, int count) {
    for (int i = 0; i < count; ++i) {
        bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
}

// Copies exactly four characters and no terminator, so every tag must be four characters long, as
// "fmt " is with its space.
void PutTag(Bytes& bytes, const char* tag) { bytes.insert(bytes.end(), tag, tag + 4); }

// A chunk to lay out inside Riff. When declaredLength is set, the header states that length
// instead of the body's real size, so a case can claim 800 bytes for an 8-byte body.
struct Chunk {
    Chunk(const char* tag, Bytes body, std::optional<std::uint32_t> declaredLength = std::nullopt)
        : tag(tag), body(std::move(body)), declaredLength(declaredLength) {}

    const char* tag;
    Bytes body;
    std::optional<std::uint32_t> declaredLength;  // what the header says, when not the body's length
};

// Builds the 16-byte format body: tag, channels, rate, byte rate, block align and bits. With the
// defaults, Format(1, 2, 16) gives a byte rate of 22050 * 2 * 16 / 8 = 88200 and a block align of
// 4.
Bytes Format(std::uint16_t format, std::uint16_t channels, std::uint16_t bits, std::uint32_t rate = 22050) {
    Bytes body;
    Put(body, format, 2);
    Put(body, channels, 2);
    Put(body, rate, 4);
    Put(body, rate * channels * bits / 8, 4);
    Put(body, channels * bits / 8, 2);
    Put(body, bits, 2);
    return body;
}

const Bytes frames = {0x00, 0x40, 0x00, 0xC0, 0xFF, 0x7F, 0x01, 0x80};  // 0.5, -0.5, then near +-1

// The container size field is left at 0. Since the cases that expect a read still pass, the reader
// must not depend on that field.
Bytes Riff(const std::vector<Chunk>& chunks, const char* form = "WAVE", const char* container = "RIFF") {
    Bytes bytes;
    PutTag(bytes, container);
    Put(bytes, 0, 4);
    PutTag(bytes, form);
    for (const Chunk& chunk : chunks) {
        PutTag(bytes, chunk.tag);
        Put(bytes, chunk.declaredLength.value_or(static_cast<std::uint32_t>(chunk.body.size())), 4);
        bytes.insert(bytes.end(), chunk.body.begin(), chunk.body.end());
        // Odd bodies get a pad byte, so a 3-byte LIST chunk takes 4 bytes. A chunk with a declared
        // length gets no padding, so nothing follows an overstated body.
        if (chunk.body.size() % 2 != 0 && !chunk.declaredLength) {
            bytes.push_back(0);
        }
    }
    return bytes;
}

// read tells whether ReadWav16Stereo must return a value for these bytes.
struct ReadCase {
    const char* name;
    Bytes bytes;
    bool read;
};

// Lets gtest print a failing parameter by its case name instead of dumping its bytes.
void PrintTo(const ReadCase& c, std::ostream* out) { *out << c.name; }

class WavReaderCaseTest : public ::testing::TestWithParam<ReadCase> {};

// Every case that reads must give the Format default rate of 22050 and the four samples of frames.
TEST_P(WavReaderCaseTest, ReadsOnlySixteenBitStereoPcm) {
    const std::optional<WavAudio> audio = ReadWav16Stereo(GetParam().bytes);
    ASSERT_EQ(audio.has_value(), GetParam().read);
    if (audio) {
        EXPECT_EQ(audio->rate, 22050);
        EXPECT_EQ(audio->values, (std::vector<float>{0.5f, -0.5f, 32767.0f / 32768.0f, -32767.0f / 32768.0f}));
    }
}

// The lambda turns each case name into the test name. Only "plain" and the case with an extra
// 3-byte LIST chunk read. The rest are refused: a RIFX container, an AVI form, mono, 8-bit, format
// tag 3, rate 0, a 12-byte format, data before format, data declared as 800 bytes but holding 8, 6
// data bytes (one and a half frames), no data chunk, and a bare 4-byte file.
INSTANTIATE_TEST_SUITE_P(
    Files, WavReaderCaseTest,
    ::testing::Values(
        ReadCase{"plain", Riff({{"fmt ", Format(1, 2, 16)}, {"data", frames}}), true},
        ReadCase{"odd_chunk_passed_over", Riff({{"fmt ", Format(1, 2, 16)}, {"LIST", {1, 2, 3}}, {"data", frames}}),
                 true},
        ReadCase{"not_riff", Riff({{"fmt ", Format(1, 2, 16)}, {"data", frames}}, "WAVE", "RIFX"), false},
        ReadCase{"not_wave", Riff({{"fmt ", Format(1, 2, 16)}, {"data", frames}}, "AVI "), false},
        ReadCase{"mono", Riff({{"fmt ", Format(1, 1, 16)}, {"data", frames}}), false},
        ReadCase{"eight_bit", Riff({{"fmt ", Format(1, 2, 8)}, {"data", frames}}), false},
        ReadCase{"float_format", Riff({{"fmt ", Format(3, 2, 16)}, {"data", frames}}), false},
        ReadCase{"rate_zero", Riff({{"fmt ", Format(1, 2, 16, 0)}, {"data", frames}}), false},
        ReadCase{"short_format", Riff({{"fmt ", Bytes(12, 1)}, {"data", frames}}), false},
        ReadCase{"data_before_format", Riff({{"data", frames}, {"fmt ", Format(1, 2, 16)}}), false},
        ReadCase{"data_past_the_end", Riff({{"fmt ", Format(1, 2, 16)}, {"data", frames, 800}}), false},
        ReadCase{"partial_frame", Riff({{"fmt ", Format(1, 2, 16)}, {"data", Bytes(frames.begin(), frames.end() - 2)}}),
                 false},
        ReadCase{"no_data", Riff({{"fmt ", Format(1, 2, 16)}}), false},
        ReadCase{"header_only", Bytes{'R', 'I', 'F', 'F'}, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vorlane::compat
