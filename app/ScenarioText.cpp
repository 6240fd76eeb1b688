/*
 * Breaks script text down into words, numbers and list items. The functions share no state; the
 * parsers return false on bad input, and exceptions from the standard conversions stop here. A
 * comment has to be cut before splitWords runs, because that function takes '#' as an ordinary
 * character.
 */
#include "app/ScenarioText.h"

#include <cmath>

namespace glimmora::scenario {

std::string withoutComment(const std::string& line) {
    // "a#b" stays whole, while "a #b" becomes "a " with its blank kept. Without a comment the scan
    // ends at the line's size, so the whole line returns.
    auto scan =
        scanTopLevel(line, [&](size_t i) { return line[i] == '#' && (i == 0 || isBlank(line[i - 1])); });
    return line.substr(0, scan.at);
}

std::string trimmed(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && isBlank(s[b]))
        ++b;
    while (e > b && isBlank(s[e - 1]))
        --e;
    return s.substr(b, e - b);
}

bool splitWords(const std::string& s, std::vector<std::string>& words, std::string& error) {
    words.clear();
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && isBlank(s[i]))
            ++i;
        if (i >= s.size()) break;
        std::string word;
        // Quotes may open mid-word: a"b c"d is the single word ab cd, and "" gives an empty word.
        bool quoted = false;
        for (; i < s.size(); ++i) {
            char c = s[i];
            if (quoted) {
                if (c == '\\' && i + 1 < s.size()) {
                    word += s[++i];
                } else if (c == '"') {
                    quoted = false;
                } else {
                    word += c;
                }
            } else if (c == '"') {
                quoted = true;
            } else if (isBlank(c)) {
                break;
            } else {
                word += c;
            }
        }
        if (quoted) {
            error = "unterminated quote";
            return false;
        }
        words.push_back(word);
    }
    return true;
}

bool parseInt64(const std::string& s, int64_t& value) {
    if (s.empty()) return false;
    size_t used = 0;
    try {
        long long v = std::stoll(s, &used, 10);
        // stoll stops at the first non-digit: "12x" uses 2 of 3 characters and is refused.
        // Out-of-range numbers throw, leaving value untouched.
        if (used != s.size()) return false;
        value = v;
        return true;
    } catch (...) {
        return false;
    }
}

bool parseNumber(const std::string& s, double& value) {
    if (s.empty()) return false;
    size_t used = 0;
    try {
        double v = std::stod(s, &used);
        // stod also accepts "inf" and "nan", hence the finite check.
        if (used != s.size() || !std::isfinite(v)) return false;
        value = v;
        return true;
    } catch (...) {
        return false;
    }
}

std::vector<std::string> splitList(const std::string& s) {
    std::vector<std::string> items;
    // Empty text has no items, yet "a," has two, the second empty.
    if (s.empty()) return items;
    std::string item;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 1 < s.size() && s[i + 1] == ',') {
            item += ',';
            ++i;
        } else if (s[i] == ',') {
            items.push_back(std::move(item));
            // A moved-from string has unspecified contents, so it is cleared before reuse.
            item.clear();
        } else {
            item += s[i];
        }
    }
    items.push_back(std::move(item));
    return items;
}

std::string jsonText(const nlohmann::json& v, int indent) {
    return v.dump(indent, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace glimmora::scenario
