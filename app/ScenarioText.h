#pragma once
// Small text helpers the script parser, the paths and the runner share.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace glimmora::scenario {

inline bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

// Walks a line the way paths are written: `stop(i)` is asked only outside quotes and brackets.
// Gives the first stop (or the size) and whether a quote or a bracket was left open.
struct TopLevelScan {
    size_t at = 0;
    bool unterminatedQuote = false;
    bool unclosedBracket = false;
};

template <typename Stop>
TopLevelScan scanTopLevel(const std::string& text, Stop stop) {
    bool quoted = false;
    int brackets = 0;
    size_t i = 0;
    for (; i < text.size(); ++i) {
        char c = text[i];
        if (quoted) {
            if (c == '\\' && i + 1 < text.size())
                ++i;
            else if (c == '"')
                quoted = false;
            continue;
        }
        if (c == '"')
            quoted = true;
        else if (c == '[')
            ++brackets;
        else if (c == ']' && brackets > 0)
            --brackets;
        else if (brackets == 0 && stop(i))
            break;
    }
    return TopLevelScan{i, quoted, brackets > 0};
}

// Cuts a trailing "# comment": a '#' at the start or after a blank, outside quotes and brackets.
std::string withoutComment(const std::string& line);
std::string trimmed(const std::string& s);
// Words separated by blanks; "double quotes" keep blanks inside one word (\" and \\ escape).
bool splitWords(const std::string& s, std::vector<std::string>& words, std::string& error);
// The whole text as a decimal integer / a finite number.
bool parseInt64(const std::string& s, int64_t& value);
bool parseNumber(const std::string& s, double& value);
// "a,b,c" into its items; "\," is a comma inside an item (prices such as "¥1\,400").
std::vector<std::string> splitList(const std::string& s);
// Saved strings and host texts may hold bytes that are not UTF-8: shown replaced, never thrown on.
std::string jsonText(const nlohmann::json& v, int indent = -1);

}  // namespace glimmora::scenario
