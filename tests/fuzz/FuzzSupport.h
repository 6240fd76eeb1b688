#pragma once
// Shared by the fuzz targets: a data directory of the process's own, a silent log, and the input as
// text or bytes.
#include <cstddef>
#include <cstdint>
#include <string>

namespace glimmora::fuzz {

// Once per process: a temporary GLIMMORA_DATA_DIR (removed at exit) and a log that drops every line,
// so that the targets measure parsing rather than printing.
void setUp();

// The folder of this process's data directory.
const std::string& dataDir();

inline std::string text(const uint8_t* data, size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
}

}  // namespace glimmora::fuzz
