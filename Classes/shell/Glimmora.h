#pragma once
// Process-wide layout values and the amount formatter's unit suffixes.
#include <array>

namespace Glimmora {

// Visible design height and the banner strip at the bottom; start-up sets them once the design
// resolution is known, and screens place their content relative to them.
extern float game_height;
extern float ad_height;

// Unit suffixes of the amount formatter: Japanese myriad units (groups of four digits) and metric
// letters (groups of three digits).
extern const std::array<const char*, 24> pz_digit;
extern const std::array<const char*, 9> pz_digit_en;

}  // namespace Glimmora
