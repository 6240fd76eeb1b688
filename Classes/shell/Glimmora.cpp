/*
 * Defines the shared layout heights, which hold defaults until start-up replaces them, and the
 * suffix tables.
 */
#include "Classes/shell/Glimmora.h"

namespace Glimmora {

float game_height = 1136.0f;
float ad_height = 100.0f;

// Indexed by four-digit group: 0 adds no suffix, 2 means 10^8.
const std::array<const char*, 24> pz_digit = {"",   "万", "億", "兆", "京", "垓", "撃", "滅",
                                              "醒", "狂", "豪", "皇", "鬼", "龍", "羅", "仙",
                                              "聖", "神", "月", "星", "獄", "天", "宙", "幻"};
const std::array<const char*, 9> pz_digit_en = {"", "k", "M", "G", "T", "P", "E", "Z", "Y"};

}  // namespace Glimmora
