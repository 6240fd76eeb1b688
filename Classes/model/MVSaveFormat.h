#pragma once
// The text forms of saved values: integer lists and time stamps.
#include <cstdint>
#include <string>
#include <vector>

class MVSaveFormat {
  public:
    // "1,0,0": the first value with "%d", each further one appended with "%s,%d".
    static std::string joinIntegers(const std::vector<int>& values);
    // "1,0,0,": every value followed by a comma (the party-level writer's form).
    static std::string joinIntegersWithTrailingComma(const std::vector<int>& values);
    // Reads either form; empty pieces are skipped, a piece that is not a number reads as 0.
    static std::vector<int> splitIntegers(const std::string& text);
    // `values` resized to `count`: missing entries read as 0, extra ones are dropped.
    static std::vector<int> fitted(std::vector<int> values, size_t count);

    // Seconds since the epoch in decimal, 64 bits on every target (long holds only 32 on 32-bit ARM,
    // where a stamp past 2038 would wrap); text beyond the range saturates.
    static std::string formatTimeStamp(int64_t seconds);
    static int64_t parseTimeStamp(const std::string& text);
    // The strict reading: whole decimal seconds, 0 or later, in range; false for anything else.
    static bool tryParseTimeStamp(const std::string& text, int64_t& seconds);
};
