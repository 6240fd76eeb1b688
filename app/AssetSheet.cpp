// Placeholder until this command is written.
#include <cstdio>

#include "app/Commands.h"

int runAssetSheet(int, char**) {
    std::fprintf(stderr, "glimmora: this command is not built yet\n");
    return 1;
}
