// The pictures library reaching into the platform: must not compile.
#include "platform/bitmap.h"
