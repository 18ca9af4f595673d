// Stays inside the music core: compiles with the core's include root.
#include "music/engine.h"
