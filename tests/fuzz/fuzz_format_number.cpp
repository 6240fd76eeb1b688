// The display form of amounts: any double (from eight raw bytes, or from the input read as text),
// in the metric and the myriad style.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "Classes/shell/MVUtil.h"
#include "Classes/shell/pz_utils.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    glimmora::fuzz::setUp();
    if (size < 1) return 0;
    MVUtil::setLang(data[0] % 2 == 0 ? eMVLanguageJapanese : eMVLanguageEnglish);
    pz_utils::forgetFormatStyle();
    double value = 0.0;
    if (size >= 9) {
        std::memcpy(&value, data + 1, sizeof value);
    } else {
        std::string text = glimmora::fuzz::text(data + 1, size - 1);
        value = std::strtod(text.c_str(), nullptr);
    }
    std::string shown = pz_utils::formatText(value);
    if (shown.size() > 64) __builtin_trap();  // an amount always fits a label
    pz_utils::formatText(-value);
    pz_utils::formatText(std::nextafter(value, 0.0));
    return 0;
}
