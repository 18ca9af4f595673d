/*
 * Chooses the frame-pulling backend from the run options: the sound card for Sdl2, otherwise the
 * headless stream that the clock paces.
 */
#include "platform/audio_stream.h"

#include "platform/run_options.h"

namespace vorlane::platform {

std::unique_ptr<AudioStream> OpenAudioStream(int rate, FrameSource& source) {
    switch (CurrentRunOptions().backend) {
        case Backend::Sdl2:
            return OpenSdl2AudioStream(rate, source);
        case Backend::Headless:
            break;
    }
    return OpenHeadlessAudioStream(rate, source);
}

}  // namespace vorlane::platform
