// The music core reaching into the platform: must not compile.
#include "platform/audio.h"
