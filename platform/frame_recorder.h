#pragma once
// What happens to every frame the display shows, as the run options ask: it is kept for the
// screenshot taken at exit, written to the capture folder as a numbered PNG, and counted, so that
// an Escape key-down is posted once the frame limit is reached.

#include <string>

#include "platform/surface.h"

namespace vorlane::platform {

void RecordPresentedFrame(const Surface& frame);

// Name of the capture file of frame number index (counted from 0), e.g. "frame_000042.png".
std::string CaptureFileName(int index);

// Writes the screenshot if one was asked for (the last frame shown; a black 640 x 480 frame when
// none was). False, with the reason in error, when it or any capture could not be written.
bool FinishFrameRecording(std::string& error);

// Forgets the frames recorded so far (tests start afresh).
void ResetFrameRecording();

}  // namespace vorlane::platform
