#pragma once
// The ad networks' identifiers (build settings, see Classes/CMakeLists.txt) and the numbers the ad
// settings use for placements and networks.
namespace MVAdConfig {

inline constexpr int kPlacementBanner = 97;
inline constexpr int kPlacementInterstitial = 98;

inline constexpr int kNetworkNend = 2;
inline constexpr int kNetworkIMobile = 3;
inline constexpr int kNetworkAMoAd = 16;

// The document on the server, relative to its base address.
inline constexpr const char* kSettingsDocument = "daruravar_a_ad1.0.0.json";

extern const char* const kNendApiKey;
extern const char* const kNendSpotId;
extern const char* const kIMobilePublisherId;
extern const char* const kIMobileMediaId;
extern const char* const kIMobileFullScreenSpotId;
extern const char* const kIMobileBannerSpotId;
extern const char* const kAMoAdBannerId;

}  // namespace MVAdConfig
