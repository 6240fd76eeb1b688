#pragma once
// Every key the game saves under, in one place: a misspelt key reads a default and loses the saved
// value without a word. The strings are the saves' own and never change.
namespace MVSaveKey {

// Balances, levels and progress.
inline constexpr const char* kCoinCount = "ud_mv_coin_count";
inline constexpr const char* kGoldCount = "ud_mv_gold_count";
inline constexpr const char* kUserLv = "ud_mv_user_lv";
inline constexpr const char* kUserPartyLv = "ud_mv_user_party_lv";
inline constexpr const char* kUserVisualLv = "ud_mv_user_visual_lv";
inline constexpr const char* kUserSkillLv = "ud_mv_user_skill_lv";
inline constexpr const char* kSkillWaitTime = "ud_mv_skill_wait_time";
inline constexpr const char* kWaitTimeScale = "ud_mv_wait_time_scale";
inline constexpr const char* kGetCoinScale = "ud_mv_get_coin_scale";
inline constexpr const char* kStageNum = "ud_mv_stage_num";
inline constexpr const char* kTrainingMode = "ud_mv_training_mode";
inline constexpr const char* kEnemyOpenList = "ud_mv_enemy_open_list";
inline constexpr const char* kEnemyPopupShowList = "ud_mv_enemy_popup_show_list";

// Clock and time away.
inline constexpr const char* kLastTime = "ud_mv_last_time";
inline constexpr const char* kPaidUntilTime = "ud_mv_paid_until_time";
inline constexpr const char* kUngetBackgroundCoin = "UD_MV_UNGET_BACKGROUND_COIN";

// Tutorial, tips and the cat.
inline constexpr const char* kTutorialNowIndex = "ud_mv_tutorial_now_index";
inline constexpr const char* kTutorialTargetNum = "ud_mv_tutorial_target_num";
inline constexpr const char* kTipsNum = "ud_mv_tips_num";
inline constexpr const char* kBonusCharaCount = "ud_mv_bonus_chara_count";
inline constexpr const char* kBonusCharaTime = "ud_mv_bonus_chara_time";

// Daily draw.
inline constexpr const char* kLotTime = "ud_mv_lot_time";
inline constexpr const char* kLotBg = "ud_mv_lot_bg";
inline constexpr const char* kLotType = "ud_mv_lot_type";
inline constexpr const char* kLotChara = "ud_mv_lot_chara";
inline constexpr const char* kLotPairoAppear = "ud_mv_lot_pairo_appear";
inline constexpr const char* kLotAlbum = "ud_mv_lot_album";

// Settings and sound.
inline constexpr const char* kBgmVolume = "ud_mv_bgm_volume";
inline constexpr const char* kEffectVolume = "ud_mv_effect_volume";
inline constexpr const char* kNowBgmName = "ud_mv_now_bgm_name";
inline constexpr const char* kEnableNotification = "ud_mv_enable_notification";

// Review, shop, ads, rewards and the server's documents.
inline constexpr const char* kReviewCount = "ud_mv_review_count";
inline constexpr const char* kReviewNoShow = "ud_mv_review_no_show";
inline constexpr const char* kShopItemLoad = "ud_mv_shop_item_load";
inline constexpr const char* kAdMovieView = "ud_mv_ad_movie_view";
inline constexpr const char* kRewardShare = "ud_mv_reward_share";
inline constexpr const char* kRewardMoviead = "ud_mv_reward_moviead";
inline constexpr const char* kShareUrl = "ud_mv_share_url";
inline constexpr const char* kServerSettingJson = "UD_MV_SERVER_SETTING_JSON";
inline constexpr const char* kServerSettingTime = "UD_MV_SERVER_SETTING_TIME";
inline constexpr const char* kServerAppsettingJson = "UD_MV_SERVER_APPSETTING_JSON";
inline constexpr const char* kServerAppsettingTime = "UD_MV_SERVER_APPSETTING_TIME";

}  // namespace MVSaveKey
