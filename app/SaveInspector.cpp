/*
 * Answers any call with a "not available" message and exit code 2.
 */
#include <cstdio>

#include "app/Commands.h"

int runSaveInspector(int, char**) {
    std::fprintf(stderr, "glimmora save: not available\n");
    return 2;
}
