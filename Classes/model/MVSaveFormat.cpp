/*
 * Converts integer lists and time stamps to decimal text and back, keeping no state. Lists are
 * written in two comma forms that one splitter reads, while stamps have a lenient reader and a
 * strict one.
 */
#include "Classes/model/MVSaveFormat.h"

#include <cerrno>
#include <cstdlib>

#include "Classes/shell/MVUtil.h"

std::string MVSaveFormat::joinIntegers(const std::vector<int>& values) {
    std::string text;
    for (int value : values) {
        // Every number adds at least one character, so empty text can only mean the first value.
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

std::vector<int> MVSaveFormat::fitted(std::vector<int> values, size_t count) {
    values.resize(count, 0);
    return values;
}

std::string MVSaveFormat::formatTimeStamp(int64_t seconds) {
    return std::to_string(seconds);
}

int64_t MVSaveFormat::parseTimeStamp(const std::string& text) {
    // strtoll saturates out-of-range text, where atoll's result would be undefined.
    return static_cast<int64_t>(std::strtoll(text.c_str(), nullptr, 10));
}

bool MVSaveFormat::tryParseTimeStamp(const std::string& text, int64_t& seconds) {
    const char* begin = text.c_str();
    char* end = nullptr;
    // strtoll sets errno on overflow but never clears it; a stale ERANGE would reject good text.
    errno = 0;
    const long long value = std::strtoll(begin, &end, 10);
    // "12x" stops at the x and fails, with `seconds` still unwritten.
    if (end == begin || *end != '\0' || errno == ERANGE || value < 0) return false;
    seconds = static_cast<int64_t>(value);
    return true;
}
