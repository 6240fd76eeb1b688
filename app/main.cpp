// The glimmora executable: the game (window or headless) and its developer commands.
#include <cstdio>
#include <cstring>

#include "app/Commands.h"

int main(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], "save") == 0) return runSaveInspector(argc - 1, argv + 1);
    std::printf("glimmora: nothing to run yet\n");
    return 0;
}
