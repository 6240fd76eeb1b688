#include "Classes/shell/pz_utils.h"

#include <cmath>
#include <cstdio>

#include "Classes/shell/Glimmora.h"
#include "Classes/shell/MVResetOrder.h"
#include "Classes/shell/MVUtil.h"
#include "engine/base/ProcessReset.h"

namespace {

struct FormatStyle {
    bool chosen = false;
    const char* const* suffixes = nullptr;
    std::size_t suffixCount = 0;
    std::size_t shortLength = 0;  // texts shorter than this are shown as they are
    std::size_t longLength = 0;   // texts this long or longer get an exponent
};

FormatStyle style;
[[maybe_unused]] const bool kResetRegistered =
    (engine::registerProcessReset("pz_utils", MVResetOrder::kNumberStyle, &pz_utils::forgetFormatStyle),
     true);

void chooseStyle() {
    // English and Chinese both count in thousands; only Japanese counts in myriads.
    if (MVUtil::getLang() == eMVLanguageJapanese) {
        style.suffixes = Glimmora::pz_digit.data();
        style.suffixCount = Glimmora::pz_digit.size();
        style.shortLength = 5;
    } else {
        style.suffixes = Glimmora::pz_digit_en.data();
        style.suffixCount = Glimmora::pz_digit_en.size();
        style.shortLength = 4;
    }
    style.longLength = style.suffixCount * (style.shortLength - 1);
    style.chosen = true;
}

// Works on the decimal digits only: the kept digits are cut, never rounded up.
std::string formatDigits(std::string s) {
    const std::size_t n = s.size();
    if (n < style.shortLength) return s;
    if (n >= style.longLength) {
        s.resize(6);
        s.insert(4, ".");
        return s + "e+" + std::to_string(n - 4);
    }
    const std::size_t group = style.shortLength - 1;
    std::size_t unit = n / group;
    std::size_t keep = n % group + 2;
    if (n % group == 0) {
        unit -= 1;
        keep = group + 2;
    }
    s.resize(keep);
    s.insert(keep - 2, ".");
    return s + style.suffixes[unit];
}

}  // namespace

namespace pz_utils {

std::string formatText(double value) {
    if (!style.chosen) chooseStyle();
    // Amounts are never negative in play; should one be, format its size and keep the sign in
    // front rather than letting the minus sign count as a digit.
    const bool negative = std::signbit(value) && !std::isnan(value);
    char buffer[400];  // "%.0f" of the largest double is 309 digits
    std::snprintf(buffer, sizeof buffer, "%.0f", std::fabs(value));
    std::string text = formatDigits(buffer);
    if (negative && text != "0") text.insert(0, "-");
    return text;
}

void forgetFormatStyle() {
    style = FormatStyle{};
}

}  // namespace pz_utils
