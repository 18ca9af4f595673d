#pragma once
// What the window does with each message: Escape asks for the window's destruction, and the
// destruction asks the program to quit; everything else is left alone.

#include "platform/messages.h"

namespace vorlane {

void WindowProc(const platform::Message& message);

}  // namespace vorlane
