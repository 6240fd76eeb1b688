// Scenario scripts: any text is parsed or refused with a line number inside the text.
#include <algorithm>

#include "app/ScenarioRunner.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    glimmora::fuzz::setUp();
    const std::string text = glimmora::fuzz::text(data, size);
    std::vector<glimmora::scenario::Command> commands;
    glimmora::scenario::ParseError error;
    if (glimmora::scenario::parseScript(text, commands, error)) return 0;
    const long lines = static_cast<long>(std::count(text.begin(), text.end(), '\n')) + 1;
    if (error.line < 0 || error.line > lines + 1) __builtin_trap();
    return 0;
}
