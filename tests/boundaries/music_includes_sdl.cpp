// The music core reaching for SDL on the default include path: the include check refuses it.
#include <SDL2/SDL.h>
