// assetgen LIST PACKDIR [--jobs N]: writes the generated asset pack (pictures, sprite sheets,
// sounds, animation files) into PACKDIR, e.g. build/assets/morvel.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tools/assetgen/AssetList.h"
#include "tools/assetgen/Pack.h"
#include "tools/assetgen/anim/Animations.h"

// Loads the asset list into entries, has writePack produce files from them, adds the animation
// files, then checks the list against the disk. A bad command line exits with 2; a list that fails
// to load or a failed animation step exits with 1 at once. Errors from writePack are printed but
// decide the exit status only at the end, so the later steps still run.
int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    // hardware_concurrency may return 0 when the count is unknown, hence the floor of 1.
    int jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    std::vector<std::string> positional;
    for (size_t i = 0; i < args.size(); ++i) {
        // A trailing --jobs without a value counts as positional, so "LIST PACKDIR --jobs" gives
        // three and ends in the usage message.
        if (args[i] == "--jobs" && i + 1 < args.size()) {
            // atoi gives 0 for a non-number, which becomes one job.
            jobs = std::max(1, std::atoi(args[++i].c_str()));
        } else {
            positional.push_back(args[i]);
        }
    }
    if (positional.size() != 2) {
        std::fprintf(stderr, "usage: assetgen LIST PACKDIR [--jobs N]\n");
        return 2;
    }
    const std::string& listFile = positional[0];
    const std::string& packDir = positional[1];
    std::vector<assetgen::AssetEntry> entries;
    std::string error;
    if (!assetgen::loadAssetList(listFile, entries, error)) {
        std::fprintf(stderr, "assetgen: %s: %s\n", listFile.c_str(), error.c_str());
        return 1;
    }
    std::error_code ec;
    std::filesystem::create_directories(packDir, ec);
    assetgen::PackResult result = assetgen::writePack(entries, packDir, jobs);
    for (const std::string& e : result.errors)
        std::fprintf(stderr, "assetgen: %s\n", e.c_str());
    if (!assetgen::writeAnimationFiles(packDir)) {
        std::fprintf(stderr, "assetgen: the animation files could not be written\n");
        return 1;
    }
    // Counted after writeAnimationFiles, so its output is not reported missing; a shortfall only
    // warns and leaves the exit status alone.
    int missing = 0;
    for (const auto& e : entries) {
        if (e.kind != "external") continue;
        if (!std::filesystem::exists(packDir + "/" + e.path, ec)) ++missing;
    }
    if (missing > 0)
        std::fprintf(stderr, "assetgen: warning: %d animation files are not written yet\n", missing);
    std::printf("assetgen: %d pictures, %d sheets, %d sounds in %s\n", result.pictures, result.sheets,
                result.sounds, packDir.c_str());
    return result.errors.empty() ? 0 : 1;
}
