#include "shell/window_proc.h"

namespace vorlane {

void WindowProc(const platform::Message& message) {
    switch (message.type) {
        case platform::MessageType::Destroy:
            platform::PostQuitMessage(0);
            break;
        case platform::MessageType::KeyDown:
            // A held key repeats: each repeat posts another destroy, whose extra quits do no harm.
            if (message.key == platform::keyEscape) platform::PostDestroy();
            break;
        case platform::MessageType::Quit:
            break;
    }
}

}  // namespace vorlane
