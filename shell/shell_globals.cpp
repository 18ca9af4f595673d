#include "shell/shell_globals.h"

namespace vorlane {

TickTimer stopwatch;
DisplayDevice display;
platform::Window* mainWindow = nullptr;

}  // namespace vorlane
