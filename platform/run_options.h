#pragma once
// How this run was asked to work: which backend, and what to record. Set once by the entry point
// before anything else runs; everything else only reads it.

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
};

const RunOptions& CurrentRunOptions();
void SetRunOptions(const RunOptions& options);

}  // namespace vorlane::platform
