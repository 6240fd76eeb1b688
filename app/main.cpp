// The glimmora executable: the game (window or headless) and its developer commands.
#include <cstring>

#include "app/Commands.h"

namespace {
bool hasArg(int argc, char** argv, const char* name) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], name) == 0) return true;
    return false;
}
}  // namespace

int main(int argc, char** argv) {
    // The tool name counts only as the first argument; the shift makes it the tool's own argv[0].
    if (argc >= 2 && std::strcmp(argv[1], "save") == 0) return runSaveTool(argc - 1, argv + 1);
    if (argc >= 2 && std::strcmp(argv[1], "notify-times") == 0) return runNotifyTimes(argc - 1, argv + 1);
    // These flags may stand anywhere after the program name; with both present, the demo wins.
    if (hasArg(argc, argv, "--engine-demo")) return runEngineDemo(argc, argv);
    if (hasArg(argc, argv, "--asset-sheet")) return runAssetSheet(argc, argv);
    return runGame(argc, argv);
}
