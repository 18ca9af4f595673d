#pragma once
// Writes 16-bit stereo PCM as a WAV file, fixing the header's sizes when it closes.

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>

namespace vorlane::platform {

class WavWriter {
public:
    WavWriter() = default;
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;
    virtual ~WavWriter();  // closes the file if still open

    // Creates the file with a header for frameRate frames per second; false when it cannot be created.
    bool Open(const std::string& path, int frameRate);

    // Appends interleaved left/right values; false on a write error (or when not open). Data past
    // the format's 4 GB limit is dropped.
    bool Write(std::span<const std::int16_t> values);

    // Completes the header and closes; false if any write failed.
    bool Close();

    bool IsOpen() const { return file != nullptr; }

private:
    std::FILE* file = nullptr;
    int rate = 0;
    std::uint32_t dataBytes = 0;
    bool failed = false;
};

}  // namespace vorlane::platform
