// compose_track [OUT.xm]: writes the intro's music (default assets/XM/TRACK.xm, from the repository root).
#include <cstdio>
#include <fstream>
#include <vector>

#include "tools/compose_track/compose_track.h"
#include "tools/xmwriter/xm_writer.h"

// Exits with 2 on a usage error, 1 when the file cannot be written, and 0 otherwise. The file is
// opened in binary so that every module byte is written unchanged.
int main(int argc, char** argv) {
  if (argc > 2) {
    std::fprintf(stderr, "usage: compose_track [OUT.xm]\n");
    return 2;
  }
  const char* path = argc == 2 ? argv[1] : "assets/XM/TRACK.xm";
  const std::vector<std::uint8_t> bytes = vorlane::WriteXm(vorlane::track::ComposeTrack());
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  out.close();
  // The stream is checked after close, so an open failure, a write failure and a flush failure all
  // end up here.
  if (!out) {
    std::fprintf(stderr, "compose_track: cannot write %s\n", path);
    return 1;
  }
  std::printf("%s: %zu bytes\n", path, bytes.size());
  return 0;
}
