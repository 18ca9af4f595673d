#pragma once
// The music library's public interface: load an XM module from its bytes (LoadXm, with the reason
// when refused), play it in an Engine, and render the next frames into your own buffer.
//
//   vorlane::LoadResult loaded = vorlane::LoadXm(bytes);
//   vorlane::Engine engine(44100, vorlane::PlayMode::Tracker);  // as trackers play it; AsDefined by default
//   engine.Start(*loaded.song);
//   engine.Render(frames);  // interleaved 16-bit stereo, any length

#include "music/engine.h"
#include "music/xm_loader.h"
