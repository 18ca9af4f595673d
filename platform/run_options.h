#pragma once
// How this run was asked to work: which backend, and what to record. Set once by the entry point
// before anything else runs; everything else only reads it.

#include <cstdint>
#include <string>

namespace vorlane::platform {

enum class Backend { Headless, Sdl2 };

struct RunOptions {
    // Headless unless the entry point asks for a real window and sound, so tests never need a display.
    Backend backend = Backend::Headless;
    bool windowed = false;          // a 640x480 window instead of full screen (SDL2 only)
    int frameLimit = 0;             // after this many presented frames an Escape key-down is posted; 0 = never
    std::string screenshotPath;     // PNG of the last presented frame, written at exit
    std::string captureDir;         // every presented frame as a numbered PNG
    std::string recordAudioPath;    // WAV of everything the audio device played
    // Time moves only as the run moves it on, a millisecond per pass of the main loop, never by
    // waiting; the music is rendered in step with it instead of by the mixing thread and device.
    bool fixedClock = false;
    std::string videoPath;             // the intro written as a video file, on the fixed clock
    std::int64_t videoMilliseconds = 0;  // the video's length; 0 = the music's first pass
};

const RunOptions& CurrentRunOptions();
void SetRunOptions(const RunOptions& options);

}  // namespace vorlane::platform
