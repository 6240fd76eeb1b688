/*
 * Turns identifiers given as macros at build time into constants that MVAdFunc passes to nend,
 * i-mobile and AMoAd; the build stops with a message if the nend key is undefined.
 */
#include "Classes/services/MVAdConfig.h"

#ifndef GLIMMORA_NEND_API_KEY
#error "the ad identifiers come from Classes/CMakeLists.txt"
#endif

namespace MVAdConfig {

const char* const kNendApiKey = GLIMMORA_NEND_API_KEY;
const char* const kNendSpotId = GLIMMORA_NEND_SPOT_ID;
const char* const kIMobilePublisherId = GLIMMORA_IMOBILE_PUBLISHER_ID;
const char* const kIMobileMediaId = GLIMMORA_IMOBILE_MEDIA_ID;
const char* const kIMobileFullScreenSpotId = GLIMMORA_IMOBILE_FULLSCREEN_SPOT_ID;
const char* const kIMobileBannerSpotId = GLIMMORA_IMOBILE_BANNER_SPOT_ID;
const char* const kAMoAdBannerId = GLIMMORA_AMOAD_BANNER_ID;

}  // namespace MVAdConfig
