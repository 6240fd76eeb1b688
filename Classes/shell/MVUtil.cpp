#include "Classes/shell/MVUtil.h"

#include <climits>
#include <cstdlib>

#include "engine/base/Log.h"

namespace {

// Process-wide; the host sets it once at start-up.
eMVLanguage currentLanguage = eMVLanguageEnglish;

bool isKnownLanguage(eMVLanguage lang) {
    return lang == eMVLanguageJapanese || lang == eMVLanguageEnglish || lang == eMVLanguageChinese;
}

}  // namespace

void MVUtil::setLang(eMVLanguage lang) {
    // An unknown value would leave every text empty; keep the language we have instead.
    if (!isKnownLanguage(lang)) {
        engine::logWarn("MVUtil::setLang: unknown language %d ignored, keeping %d", static_cast<int>(lang),
                        static_cast<int>(currentLanguage));
        return;
    }
    currentLanguage = lang;
}

eMVLanguage MVUtil::getLang() {
    return currentLanguage;
}

eMVLanguage MVUtil::languageFromHost(int number) {
    if (number == 0) return eMVLanguageJapanese;
    if (number == 1) return eMVLanguageEnglish;
    return eMVLanguageChinese;
}

std::string MVUtil::getLangFilePath(const std::string& base, const std::string& ext) {
    const char* suffix = "_en";
    switch (currentLanguage) {
        case eMVLanguageJapanese:
            suffix = "";
            break;
        case eMVLanguageEnglish:
            suffix = "_en";
            break;
        case eMVLanguageChinese:
            suffix = "_zh";
            break;
    }
    return base + suffix + "." + ext;
}

MVUtil::LabelFont MVUtil::fontForLang(float size) {
    return fontForLang(currentLanguage, size);
}

MVUtil::LabelFont MVUtil::fontForLang(eMVLanguage lang, float size) {
    if (lang == eMVLanguageChinese) return {"LiHei Pro.ttf", size * 0.8f};
    return {"MiuraLiner-Midashi.ttf", size};
}

// ---- Strings ----

namespace {

// What every piece of a split list is trimmed of: ';', blank, tab, vertical tab, CR, LF and quotes.
constexpr const char* kSplitTrimChars = "; \t\v\r\n\"'";

// atoi's reading (leading blanks, a sign, digits up to the first other character), without its
// undefined behaviour on numbers beyond the int range: those are clamped, as a damaged save may
// hold anything.
int readInteger(const std::string& piece) {
    const long value = std::strtol(piece.c_str(), nullptr, 10);
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

}  // namespace

std::string MVUtil::trim(const std::string& s, const char* chars) {
    if (chars == nullptr) return s;
    const auto first = s.find_first_not_of(chars);
    if (first == std::string::npos) return "";
    const auto last = s.find_last_not_of(chars);
    return s.substr(first, last - first + 1);
}

std::string MVUtil::replace(std::string s, const std::string& from, const std::string& to) {
    if (from.empty()) return s;
    std::string::size_type pos = 0;
    while ((pos = s.find(from, pos)) != std::string::npos) {
        s.replace(pos, from.size(), to);
        pos += to.size();
    }
    return s;
}

std::vector<std::string> MVUtil::stringSplit(const std::string& s, const std::string& delimiters) {
    std::vector<std::string> pieces;
    std::string::size_type start = 0;
    while (start < s.size()) {
        const auto pos = delimiters.empty() ? std::string::npos : s.find_first_of(delimiters, start);
        if (pos == std::string::npos) break;
        // A piece that trims to nothing still counts; only an empty stretch adds nothing.
        if (pos > start) pieces.push_back(trim(s.substr(start, pos - start), kSplitTrimChars));
        start = pos + 1;
    }
    if (start < s.size()) pieces.push_back(trim(s.substr(start), kSplitTrimChars));
    return pieces;
}

std::vector<int> MVUtil::stringSplitInteger(const std::string& s, const std::string& delimiters) {
    std::vector<int> values;
    for (const auto& piece : stringSplit(s, delimiters))
        values.push_back(readInteger(piece));
    return values;
}
