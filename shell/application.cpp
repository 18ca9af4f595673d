/*
 * Runs one session: makes the main window and publishes it in mainWindow, runs the scene's set-up,
 * gives the frame loop a render step or null, releases the scene, then reports failures on stderr.
 * The frame and audio recordings are finished only after a successful set-up.
 */
#include "shell/application.h"

#include <iostream>
#include <memory>
#include <string>

#include "platform/audio.h"
#include "platform/frame_recorder.h"
#include "platform/messages.h"
#include "platform/platform_error.h"
#include "platform/window.h"
#include "shell/config.h"
#include "shell/shell_globals.h"

namespace vorlane {
namespace {

void ReportFailure(const std::string& what) { std::cerr << "vorlane: " << what << '\n'; }

}  // namespace

int RunApplication(const SceneFunctions& scene, const FrameLoop& frameLoop) {
    std::unique_ptr<platform::Window> window =
        platform::CreateMainWindow(windowTitle, screenWidth, screenHeight);
    if (window == nullptr) {
        ReportFailure(platform::PlatformError());
        return 1;
    }
    mainWindow = window.get();

    // Cleared so that a reason read after a failed set-up comes from the set-up itself and not
    // from window creation.
    platform::SetPlatformError("");
    const bool setUp = scene.setup();
    // Without a display the loop only runs until this quit request is taken, composing nothing.
    if (!setUp) platform::PostQuitMessage(0);
    StartFrameClock();
    const int exitCode = frameLoop(setUp ? scene.render : nullptr);
    scene.release();
    mainWindow = nullptr;

    if (!setUp) {
        const std::string& reason = platform::PlatformError();
        ReportFailure("could not set up the display" + (reason.empty() ? "" : ": " + reason));
        return 1;
    }
    bool recorded = true;
    // Both finishers run even when the first fails, so each failure gets its own line.
    for (const auto finish : {platform::FinishFrameRecording, platform::FinishAudioRecording}) {
        std::string error;
        if (!finish(error)) {
            ReportFailure(error);
            recorded = false;
        }
    }
    return recorded ? exitCode : 1;
}

}  // namespace vorlane
