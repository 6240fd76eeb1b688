#pragma once
// Every custom event name the game raises or hears, in one place: raisers and listeners must spell
// them the same, and several are also raised by the host through callCustomEvent.
namespace MVEvent {

// Progress and balances.
inline constexpr const char* kGetCoin = "pz_event_get_coin";
// A purchase credit raises this before kCompleteBuy, and only for a positive amount; a credit of 0
// raises kCompleteBuy alone.
inline constexpr const char* kGetGold = "pz_event_get_gold";
inline constexpr const char* kShowGold = "pz_event_show_gold";
inline constexpr const char* kShowTreasure = "pz_event_show_treasure";
inline constexpr const char* kAddParty = "pz_event_add_party";
inline constexpr const char* kAddSkill = "pz_event_add_skill";
inline constexpr const char* kSkillOn = "pz_event_skill_on";
inline constexpr const char* kSkillEnd = "pz_event_skill_end";
inline constexpr const char* kMorphingStart = "MV_EVENT_MORPHING_START";
inline constexpr const char* kMorphingEnd = "MV_EVENT_MORPHING_END";
inline constexpr const char* kVisualLvChanged = "pz_event_visual_lv_changed";

// Stages and bosses.
inline constexpr const char* kStartBoss = "mv_event_start_boss";
inline constexpr const char* kEndAppearBoss = "mv_event_end_appearboss";
inline constexpr const char* kWinBossBattle = "pz_event_win_boss_battle";
inline constexpr const char* kLoseBossBattle = "pz_event_lose_boss_battle";
inline constexpr const char* kMonsterNext = "pz_event_monster_next";
inline constexpr const char* kTutorialMobNext = "MV_EVENT_TUTORIAL_MOB_NEXT";
inline constexpr const char* kShake = "mv_event_shake";

// Menus, popups, tutorial.
inline constexpr const char* kShowPopup = "pz_event_show_popup";
inline constexpr const char* kTabSelect = "pz_event_tab_select";
inline constexpr const char* kOpenMap = "pz_event_open_map";
inline constexpr const char* kOpenSetting = "pz_event_open_setting";
inline constexpr const char* kTutorialNext = "pz_event_tutorial_next";
inline constexpr const char* kTutorialWitch = "mv_event_tutorial_witch";
inline constexpr const char* kTutorialNewMagical = "tutorial_new_magical";
inline constexpr const char* kShowEnemyDialog = "pz_event_show_enemy_dialog";
inline constexpr const char* kShowStoryDialog = "pz_event_show_story_dialog";
// Shares the ud_mv_ prefix of store keys such as ud_mv_now_bgm_name, but is used as an event name.
inline constexpr const char* kReviewPopupClose = "ud_mv_review_popup_close";

// Raised by the harvest layer for whoever watches it (the scenario runner's dump, tests); the game
// itself hears none of them. A popup request (MVPopupData) as the layer takes it, the same request
// once its popup is on the layer, the start of a walk to the next vegetable, a pull of the friends,
// and golden seeds (ShowGold) the layer puts on screen.
inline constexpr const char* kHarvestPopupTaken = "mv_event_harvest_popup_taken";
inline constexpr const char* kHarvestPopupShown = "mv_event_harvest_popup_shown";
inline constexpr const char* kHarvestWalkStarted = "mv_event_harvest_walk_started";
inline constexpr const char* kHarvestFriendsPulled = "mv_event_harvest_friends_pulled";
inline constexpr const char* kHarvestGoldShown = "mv_event_harvest_gold_shown";

// Application, store, ads and sharing.
inline constexpr const char* kEnterBackground = "MV_EVENT_ENTER_BACKGROUND";
inline constexpr const char* kMapResourceLoaded = "pz_event_map_resource_loaded";
inline constexpr const char* kLoadAdSettings = "ad_event_load_adsettings";
// onIapCallback dispatches this after refilling shopItems, so listeners can read the new list at
// once; the ud_mv_shop_item_load flag is stored only after they return.
inline constexpr const char* kLoadShopItem = "mv_event_load_shop_item";
// bridge::addGold attaches the bought amount as an integer Value, 50 for a credit of 50. The same
// name sent through callCustomEvent arrives with no payload.
inline constexpr const char* kCompleteBuy = "mv_event_complete_buy";
inline constexpr const char* kSaveShareImage = "mv_event_save_shareimage";
inline constexpr const char* kShare = "mv_event_share";
inline constexpr const char* kShareBonusGet = "pz_event_share_bonus_get";
inline constexpr const char* kCompleteShowAdI = "CUSTOMEVENT_COMPLETE_SHOW_AD_I";
inline constexpr const char* kCompleteVideoAd = "MV_AD_COMPLETE_VIDEO_AD";
inline constexpr const char* kVideoAdRewardOk = "MV_AD_VIDEO_AD_REWARD_OK";
inline constexpr const char* kNendInterstitialLoadResult =
    "NEND_INTERSTITIAL_DELEGATE_LOAD_RESULT_NOTIFICATION";
inline constexpr const char* kNendInterstitialShowResult =
    "NEND_INTERSTITIAL_DELEGATE_SHOW_RESULT_NOTIFICATION";

// Heard by the game, raised only by the host through callCustomEvent.
inline constexpr const char* kReloadMenuUi = "MV_EVENT_RELOAD_MENU_UI";
inline constexpr const char* kRefreshParty = "pz_event_refresh_party";
inline constexpr const char* kForcePartyReload = "mv_event_force_party_reload";
inline constexpr const char* kRefreshShop = "pz_event_refresh_shop";
inline constexpr const char* kShowPartyDialog = "pz_event_show_party_dialog";

}  // namespace MVEvent
