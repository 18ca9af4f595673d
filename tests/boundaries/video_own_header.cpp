// The video library sees its own headers.
#include "video/video_encoder.h"
