#include "Classes/shell/MVLang.h"

#include "Classes/shell/MVUtil.h"

std::string MVLang::lang(int i) {
    const int language = static_cast<int>(MVUtil::getLang());
    if (language < 0 || language >= kLanguageCount) return "";
    // Compared unsigned so that a negative row is out of range too.
    if (static_cast<unsigned>(i) >= static_cast<unsigned>(kRowCount)) return "";
    const char* text = rows[language][i];
    return text != nullptr ? text : "";
}
