#pragma once
// The localised text table: every text the player reads is a row of it, fetched by index.
#include <string>

// Languages of the game's texts, in the host's numbering.
enum eMVLanguage {
    eMVLanguageJapanese = 0,
    eMVLanguageEnglish = 1,
    eMVLanguageChinese = 2,
};

class MVLang {
  public:
    static constexpr int kLanguageCount = 3;
    static constexpr int kRowCount = 555;

    // Row i in the current language; "" for a row outside the table or an unknown language.
    static std::string lang(int i);

  private:
    // One list per language, in row order. Defined in the source that tools/textc generates from
    // content/text/*.tsv; plain constant data, so it is usable before any constructor has run.
    static const char* const rows[kLanguageCount][kRowCount];
};
