#pragma once
// The display form of every amount the player sees (acorns, hit points, attack).
#include <string>

namespace pz_utils {

// value rounded to a whole number, cut to a few significant digits with a unit suffix: metric
// letters (1.23k, 12.34M) or, when the game runs in Japanese, myriad units (1.23万). The style is
// chosen at the first call and kept for the life of the process.
std::string formatText(double value);

// Forgets the style chosen at the first call, as the end of the process does (see ProcessState.h).
void forgetFormatStyle();

}  // namespace pz_utils
