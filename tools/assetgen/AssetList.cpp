/*
 * Turns a text list of assets into AssetEntry records, where one line can stand for many files
 * through brace patterns in its path. loadAssetList feeds lines one by one to expandAssetLine,
 * which strips the comment, splits the fields and has expandPattern multiply the path into partial
 * results. Each partial keeps the variables bound on the way, so that the line's options can refer
 * to them through substitute. Failures travel back as false with a message in error, and the first
 * one ends the load.
 */
#include "tools/assetgen/AssetList.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace assetgen {

namespace {

using Vars = std::map<std::string, std::string>;

// One expansion in progress: the text built so far and the choices that led to it.
struct Partial {
    std::string text;
    Vars vars;
};

// Accepts digits with an optional leading minus; "", "-" and "+5" are refused.
bool isInteger(const std::string& s) {
    if (s.empty()) return false;
    size_t i = (s[0] == '-') ? 1 : 0;
    if (i == s.size()) return false;
    for (; i < s.size(); ++i)
        if (s[i] < '0' || s[i] > '9') return false;
    return true;
}

// "00..54" → "00", "01", …, "54"; "a|b|" → "a", "b", "". The first bound's width pads the range.
bool choicesOf(const std::string& range, std::vector<std::string>& out, std::string& error) {
    // Two dots anywhere make the text a range, so "a..b" is an error and not a plain choice.
    size_t dots = range.find("..");
    if (dots != std::string::npos) {
        std::string lo = range.substr(0, dots), hi = range.substr(dots + 2);
        if (!isInteger(lo) || !isInteger(hi)) {
            error = "bad range '" + range + "'";
            return false;
        }
        int a = std::atoi(lo.c_str()), b = std::atoi(hi.c_str());
        // Bounds are inclusive, so "0..1000" passes with 1001 values and "0..1001" is refused.
        if (b < a || b - a > 1000) {
            error = "bad range '" + range + "'";
            return false;
        }
        // The width is a minimum: "08..10" gives 08, 09, 10, while "8..10" gives 8, 9, 10.
        int width = static_cast<int>(lo.size());
        for (int v = a; v <= b; ++v) {
            std::string digits = std::to_string(v);
            while (static_cast<int>(digits.size()) < width)
                digits.insert(digits.begin(), '0');
            out.push_back(digits);
        }
        return true;
    }
    std::string cur;
    for (char c : range) {
        if (c == '|') {
            out.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    // The last piece is added even when empty, so success always yields at least one choice.
    // expandPattern relies on this, as it takes an empty list to mean a reference to a bound
    // variable.
    out.push_back(cur);
    return true;
}

// Expands the braces of `pattern` over every partial result, binding new variables as it goes.
bool expandPattern(const std::string& pattern, std::vector<Partial>& parts, std::string& error) {
    // Earlier groups vary slowest: "{a:x|y}{b:1..2}" gives x1, x2, y1, y2. A later bare name
    // repeats its bound value, so "f{n:1..2}_{n}" gives f1_1 and f2_2.
    size_t i = 0;
    while (i < pattern.size()) {
        char c = pattern[i];
        if (c != '{') {
            for (auto& p : parts)
                p.text += c;
            ++i;
            continue;
        }
        size_t close = pattern.find('}', i);
        if (close == std::string::npos) {
            error = "unclosed '{'";
            return false;
        }
        std::string token = pattern.substr(i + 1, close - i - 1);
        i = close + 1;
        size_t colon = token.find(':');
        std::string name = colon == std::string::npos ? token : token.substr(0, colon);
        if (name.empty()) {
            error = "a variable without a name";
            return false;
        }
        std::vector<std::string> choices;
        if (colon != std::string::npos) {
            if (!choicesOf(token.substr(colon + 1), choices, error)) return false;
        } else if (name == "lang") {
            choices = languageSuffixes();
        }
        std::vector<Partial> next;
        for (auto& p : parts) {
            if (choices.empty()) {
                auto it = p.vars.find(name);
                if (it == p.vars.end()) {
                    error = "unknown variable '" + name + "'";
                    return false;
                }
                p.text += it->second;
                next.push_back(p);
                continue;
            }
            for (const auto& choice : choices) {
                Partial q = p;
                q.text += choice;
                q.vars[name] = choice;
                next.push_back(std::move(q));
            }
        }
        parts = std::move(next);
    }
    return true;
}

// Starts from a single partial that carries the path's variables, so a reference keeps one result
// and a group with several choices is caught by the size check. That also refuses {lang} in an
// option.
bool substitute(const std::string& text, const Vars& vars, std::string& out, std::string& error) {
    std::vector<Partial> one{{"", vars}};
    if (!expandPattern(text, one, error)) return false;
    if (one.size() != 1) {
        error = "an option may only name variables, not new ranges";
        return false;
    }
    out = one[0].text;
    return true;
}

}  // namespace

// The fallback applies only to a missing key; a key stored with an empty value returns the empty
// string.
std::string AssetEntry::param(const std::string& key, const std::string& fallback) const {
    auto it = params.find(key);
    return it == params.end() ? fallback : it->second;
}

// Falls back on text that is not an integer as well, such as "12px".
int AssetEntry::intParam(const std::string& key, int fallback) const {
    auto it = params.find(key);
    if (it == params.end() || !isInteger(it->second)) return fallback;
    return std::atoi(it->second.c_str());
}

// The part before the first colon: "ui:icon" has sheet "ui" and frame name "icon". Without a colon
// both are empty.
std::string AssetEntry::sheet() const {
    size_t colon = path.find(':');
    return colon == std::string::npos ? std::string() : path.substr(0, colon);
}

std::string AssetEntry::frameName() const {
    size_t colon = path.find(':');
    return colon == std::string::npos ? std::string() : path.substr(colon + 1);
}

// The empty suffix comes first, so "icon{lang}.png" gives icon.png, icon_en.png and icon_zh.png in
// that order.
const std::vector<std::string>& languageSuffixes() {
    static const std::vector<std::string> suffixes{"", "_en", "_zh"};
    return suffixes;
}

// Appends one entry per expanded path to out; a blank or comment-only line succeeds and adds
// nothing.
bool expandAssetLine(const std::string& rawLine, int lineNo, std::vector<AssetEntry>& out,
                     std::string& error) {
    // A comment starts at a '#' that begins a word, so colours such as "color=#e8503c" survive.
    std::string line = rawLine;
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '#' && (i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t')) {
            line.resize(i);
            break;
        }
    }
    std::istringstream in(line);
    std::vector<std::string> fields;
    // Fields split at whitespace, so neither a brace group nor an option value can contain a
    // space.
    for (std::string f; in >> f;)
        fields.push_back(f);
    if (fields.empty()) return true;
    if (fields.size() < 2) {
        error = "line " + std::to_string(lineNo) + ": a path needs a kind";
        return false;
    }
    std::vector<Partial> parts{{"", {}}};
    if (!expandPattern(fields[0], parts, error)) {
        error = "line " + std::to_string(lineNo) + ": " + error;
        return false;
    }
    for (const auto& p : parts) {
        AssetEntry e;
        e.path = p.text;
        e.kind = fields[1];
        e.line = lineNo;
        for (size_t k = 2; k < fields.size(); ++k) {
            const std::string& f = fields[k];
            size_t eq = f.find('=');
            size_t x = f.find('x');
            // A field such as "64x32" sets width 64 and height 32. Requiring that there is no '='
            // keeps options like "box=2x3" as parameters.
            if (eq == std::string::npos && x != std::string::npos && isInteger(f.substr(0, x)) &&
                isInteger(f.substr(x + 1))) {
                e.width = std::atoi(f.substr(0, x).c_str());
                e.height = std::atoi(f.substr(x + 1).c_str());
                continue;
            }
            if (eq == std::string::npos || eq == 0) {
                error = "line " + std::to_string(lineNo) + ": bad option '" + f + "'";
                return false;
            }
            std::string value;
            if (!substitute(f.substr(eq + 1), p.vars, value, error)) {
                error = "line " + std::to_string(lineNo) + ": " + error;
                return false;
            }
            // The first '=' splits the option, so the value may hold more of them, and a repeated
            // key keeps its last value.
            e.params[f.substr(0, eq)] = value;
        }
        // Runs after the options, so the suffix bound in the path wins over an explicit "lang="
        // option.
        for (const auto& [name, value] : p.vars)
            if (name == "lang") e.params["lang"] = value;
        out.push_back(std::move(e));
    }
    return true;
}

// Adds to out without clearing it, and entries from lines before a failing one stay there.
bool loadAssetList(const std::string& file, std::vector<AssetEntry>& out, std::string& error) {
    std::ifstream in(file);
    if (!in) {
        error = "cannot read " + file;
        return false;
    }
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        // Blank and comment lines count too, so the numbers in messages match the file, starting
        // at 1.
        ++lineNo;
        if (!expandAssetLine(line, lineNo, out, error)) return false;
    }
    return true;
}

}  // namespace assetgen
