// The audio front end using the core and the platform below it: compiles.
#include "music/engine.h"
#include "platform/audio.h"
