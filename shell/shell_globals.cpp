#include "shell/shell_globals.h"

namespace vorlane {

// stopwatch and display are constructed with the scene's objects, in shell/scene_globals.cpp.
platform::Window* mainWindow = nullptr;

}  // namespace vorlane
