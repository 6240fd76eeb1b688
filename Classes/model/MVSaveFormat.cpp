/*
 * Converts integer lists and time stamps to text for saving and back again, without touching the
 * store itself.
 */
#include "Classes/model/MVSaveFormat.h"

#include <cstdlib>

#include "Classes/shell/MVUtil.h"

std::string MVSaveFormat::joinIntegers(const std::vector<int>& values) {
    std::string text;
    for (int value : values) {
        // A written number is never empty text, so empty text here means the first value.
        if (!text.empty()) text += ",";
        text += std::to_string(value);
    }
    return text;
}

std::string MVSaveFormat::joinIntegersWithTrailingComma(const std::vector<int>& values) {
    std::string text;
    for (int value : values)
        text += std::to_string(value) + ",";
    return text;
}

std::vector<int> MVSaveFormat::splitIntegers(const std::string& text) {
    return MVUtil::stringSplitInteger(text, ",");
}

// With a count of 3, {3, 4} becomes {3, 4, 0}.
std::vector<int> MVSaveFormat::fitted(std::vector<int> values, size_t count) {
    values.resize(count, 0);
    return values;
}

std::string MVSaveFormat::formatTimeStamp(long seconds) {
    return std::to_string(seconds);
}

// Text that does not start with a number, empty text included, gives 0.
long MVSaveFormat::parseTimeStamp(const std::string& text) {
    // strtol saturates out-of-range text, where atol's result would be undefined.
    return std::strtol(text.c_str(), nullptr, 10);
}
