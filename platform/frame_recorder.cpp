/*
 * Holds one process-wide record of shown frames: a count, a copy of the latest frame for the exit
 * screenshot, and the first capture error. RecordPresentedFrame runs once for each shown frame.
 * FinishFrameRecording writes the screenshot and reports errors at the end, and
 * ResetFrameRecording clears all of it.
 */
#include "platform/frame_recorder.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>

#include "platform/messages.h"
#include "platform/png_file.h"
#include "platform/run_options.h"

namespace vorlane::platform {
namespace {

constexpr int blankWidth = 640;
constexpr int blankHeight = 480;

struct Recording {
    int framesShown = 0;
    std::unique_ptr<Surface> lastFrame;  // kept only when a screenshot is asked for
    std::string captureError;            // the first capture that failed; none are tried after it
};

Recording recording;

void KeepForScreenshot(const Surface& frame) {
    // The kept copy is reused from frame to frame, and a new surface is made only when the size
    // changes.
    if (recording.lastFrame == nullptr || recording.lastFrame->Width() != frame.Width() ||
        recording.lastFrame->Height() != frame.Height()) {
        recording.lastFrame = std::make_unique<Surface>(frame.Width(), frame.Height(), frame.BitsPerPixel());
    }
    recording.lastFrame->CopyFrom(frame);
}

void Capture(const std::string& folder, const Surface& frame, int index) {
    // Once one capture has failed, later frames are skipped, so the error reported is the first.
    if (!recording.captureError.empty()) return;
    std::error_code made;
    std::filesystem::create_directories(folder, made);
    if (made) {
        recording.captureError = "cannot make capture folder " + folder + ": " + made.message();
        return;
    }
    const std::string path = (std::filesystem::path(folder) / CaptureFileName(index)).string();
    WritePng(path, frame, recording.captureError);
}

}  // namespace

std::string CaptureFileName(int index) {
    char name[32];
    std::snprintf(name, sizeof name, "frame_%06d.png", index);
    return name;
}

void RecordPresentedFrame(const Surface& frame) {
    const RunOptions& options = CurrentRunOptions();
    if (!options.screenshotPath.empty()) KeepForScreenshot(frame);
    // The index is the count before this frame, so the first frame shown is frame_000000.png.
    if (!options.captureDir.empty()) Capture(options.captureDir, frame, recording.framesShown);
    ++recording.framesShown;
    // The test is for equality, so Escape is posted once; a limit of 0 or below is never reached.
    if (recording.framesShown == options.frameLimit) PostKeyDown(keyEscape);
}

bool FinishFrameRecording(std::string& error) {
    if (!recording.captureError.empty()) {
        error = recording.captureError;
        return false;
    }
    const std::string& path = CurrentRunOptions().screenshotPath;
    if (path.empty()) return true;
    if (recording.lastFrame == nullptr) {
        recording.lastFrame = std::make_unique<Surface>(blankWidth, blankHeight, 16);
    }
    return WritePng(path, *recording.lastFrame, error);
}

void ResetFrameRecording() { recording = Recording{}; }

}  // namespace vorlane::platform
