#pragma once
// Popup type numbers of a popup request, and the harvest layer's z-orders for them. Requesters and
// the dispatch in MVGameSceneLayer::onOpenPopup share this one table.
namespace MVPopupType {

enum : int {
    kParty = 0,      // friend card; value = friend id
    kSkill = 1,      // skill card; value = skill index 0–5
    kLose = 2,       // boss defeat
    kReturn = 3,     // welcome back; text = acorns earned while away ("%f"), value kReturnAmountKept
    kShop = 4,       // seed store
    kDialog = 5,     // text = message, value = dialog kind, buttonCallback
    kNewEnemy = 6,   // first harvest of a vegetable; value = vegetable id
    kGold = 7,       // seed item; value = seed-item index
    kReward = 8,     // free seeds
    kMorphing = 9,   // style change; value = style (−1 from the tutorial)
    kWitchAd = 10,   // magic-cat video
    kTips = 11,      // boss advice
    kReview = 12,    // review prompt
    kTutorial = 13,  // guide pages
    kDebug = 14,     // developer popup
    kCount = 15,
};

// A welcome-back request whose amount the requester has already saved as uncollected: the popup
// takes that saved share over instead of adding it again.
inline constexpr int kReturnAmountKept = 1;

// The new-vegetable popup sits under every other popup.
inline constexpr int kZNewEnemy = 201;
inline constexpr int kZDefault = 202;

}  // namespace MVPopupType
