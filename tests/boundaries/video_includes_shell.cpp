// The video files reaching up into the shell: must not compile.
#include "shell/config.h"
