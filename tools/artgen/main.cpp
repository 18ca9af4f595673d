// artgen ASSETS_DIR: writes every generated asset as ASSETS_DIR/TYPE/NAME.ext.
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "tools/artgen/art_assets.h"

int main(int argc, char** argv) {
    // Wrong usage exits with status 2.
    if (argc != 2) {
        std::fprintf(stderr, "usage: artgen ASSETS_DIR\n");
        return 2;
    }
    const std::filesystem::path root = argv[1];
    for (const vorlane::artgen::ArtAsset& asset : vorlane::artgen::ArtAssets()) {
        const std::filesystem::path folder = root / asset.type;
        const std::filesystem::path file = folder / (std::string(asset.name) + std::string(asset.extension));
        std::error_code error;
        // Directory errors are ignored here; a folder that could not be made shows up as a failed
        // write below.
        std::filesystem::create_directories(folder, error);
        const std::vector<std::uint8_t> bytes = asset.make();
        std::ofstream out(file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // A failed open or write stops the run with status 1; files already written stay.
        if (!out) {
            std::fprintf(stderr, "artgen: cannot write %s\n", file.c_str());
            return 1;
        }
    }
    return 0;
}
