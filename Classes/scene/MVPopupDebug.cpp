/*
 * Shows a panel with a status text and a grid of buttons, each of which changes the running game
 * directly. init builds the panel and ties every button to its tag; a click passes the tag to
 * funcDebug, which acts on MVGameManager, the store or the harvest layer and then refreshes the
 * status. The button tags, the titles and the enum Button share one numbering and must change
 * together. The reset differs from the rest: it clears saved keys and then ends the app instead of
 * going on with the state in memory.
 */
#include "Classes/scene/MVPopupDebug.h"

#include <cstdio>

#include "Classes/model/MVGameEvents.h"
#include "Classes/model/MVGameManager.h"
#include "Classes/model/MVLotAlbum.h"
#include "Classes/model/MVSkillData.h"
#include "Classes/scene/MVGameScene.h"
#include "Classes/shell/MVEventNames.h"
#include "Classes/shell/MVSaveKeys.h"
#include "Classes/shell/MVUtil.h"
#include "Classes/ui/MVUIGame.h"
#include "Classes/ui/MVUIHelpers.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/store/Store.h"
#include "engine/ui/Button.h"

namespace {

constexpr float kPanelWidth = 590.f;
constexpr float kPanelHeight = 720.f;
constexpr int kColumns = 4;
constexpr float kColumnStep = 130.f;
constexpr float kFirstRowY = 330.f;
constexpr float kRowStep = 140.f;
constexpr double kSeedGift = 100.0;
// The acorn button pays this many average harvests of the current stage, so the gift grows with
// progress, unlike the fixed seed gift.
constexpr double kAcornHarvests = 10.0;

// Indexed by button tag, so the order must follow the enum Button. Line breaks are part of the
// titles.
const char* const kTitles[MVPopupDebug::kButtonCount] = {
    "キャラ\n全部", "次の\nマップへ", "オート\nモード",   "エーン\n+敵10体分",
    "金の種\n+100", "まじかる\n回復", "オール\nリセット", "落とす",
};

// The texts are Japanese whatever the language: they take the Japanese face.
engine::Label* japaneseLabel(const std::string& words, float size) {
    const MVUtil::LabelFont font = MVUtil::fontForLang(eMVLanguageJapanese, size);
    engine::Label* label = engine::Label::createWithTTF(words, font.file, font.size, engine::Size::ZERO,
                                                        engine::TextHAlignment::CENTER);
    // Falls back to an empty label when the font cannot produce one, so init can set it up without
    // a null check.
    if (label == nullptr) label = engine::Label::create();
    return label;
}

// Searches the whole scene stack, not only the running scene, so the game is found even with
// another scene pushed over it. Returns null when no game scene is there, which callers must
// check.
MVGameSceneLayer* harvestLayer() {
    for (const auto& scene : engine::Director::getInstance().getSceneStack())
        if (auto* game = dynamic_cast<MVGameScene*>(scene.get())) return game->layer;
    return nullptr;
}

}  // namespace

MVPopupDebug* MVPopupDebug::create() {
    return make<MVPopupDebug>();
}

bool MVPopupDebug::init() {
    // The base goes first: the dimmer, which the panel is centred on and added to, is used right
    // after it.
    if (!MVPopupBase::init()) return false;
    setName("MVPopupDebug");
    panel = MVUIHelpers::makePanel(kPanelWidth, kPanelHeight);
    panel->setName("debugPanel");
    panel->setPosition(320.f, dimmer->getContentSize().height / 2.f);
    dimmer->addChild(panel);
    MVUIHelpers::addCloseButton(panel, [this](engine::Ref*) { closePopup(); })->setName("debugClose");

    statusLabel = japaneseLabel("", 26.f);
    statusLabel->setName("debugStatus");
    statusLabel->setTextColor(MVUIHelpers::kBrown);
    statusLabel->setAnchorPoint(engine::Vec2(0.5f, 1.f));
    statusLabel->setPosition(kPanelWidth / 2.f, kPanelHeight - 90.f);
    panel->addChild(statusLabel);
    updateLabel();

    // The font is looked up once for all the titles; its size comes from the result because
    // fontForLang may answer with another than the one asked for.
    const MVUtil::LabelFont font = MVUtil::fontForLang(eMVLanguageJapanese, 22.f);
    for (int tag = 0; tag < kButtonCount; ++tag) {
        auto* button = engine::Button::create("ui/tab/btn.png", "ui/tab/btn_on.png");
        button->setTag(tag);
        char name[24];
        std::snprintf(name, sizeof name, "debugButton%d", tag);
        button->setName(name);
        button->setTitleFontName(font.file);
        button->setTitleFontSize(font.size);
        button->setTitleColor(engine::Color3B::WHITE);
        button->setTitleText(kTitles[tag]);
        button->getTitleRenderer()->setHorizontalAlignment(engine::TextHAlignment::CENTER);
        // Comes after the font and text are set, because the fit depends on the finished title.
        // The 12 units leave 6 free on each side when centred.
        MVUIHelpers::shrinkToBox(button->getTitleRenderer(), button->getContentSize().width - 12.f,
                                 button->getContentSize().height - 12.f);
        // Tags fill the grid row by row. Tag 5 is column 1, row 1: x = 295 − 0.5 × 130 = 230 and y
        // = 330 − 140 = 190. The 1.5 below is half of kColumns − 1 and centres the row, so it must
        // change with the column count.
        const int column = tag % kColumns;
        const int row = tag / kColumns;
        button->setPosition(
            engine::Vec2(kPanelWidth / 2.f + (static_cast<float>(column) - 1.5f) * kColumnStep,
                         kFirstRowY - static_cast<float>(row) * kRowStep));
        // The tag is captured by value, because the loop variable is gone by the time of a click.
        button->addClickEventListener([this, tag](engine::Ref*) { funcDebug(tag); });
        panel->addChild(button);
    }
    return true;
}

// Mixes two sources: map and stage come from the live manager, the three album counts from a fresh
// load of the saved album. A change to the album shows here only once it is saved. The map number
// counts from 0, hence the + 1.
std::string MVPopupDebug::statusText() {
    MVGameManager* manager = MVGameManager::getInstance();
    const MVLotAlbum album = MVLotAlbum::load();
    const auto styles = album.calcOpenCount(MVLotAlbum::kStyles);
    const auto friends = album.calcOpenCount(MVLotAlbum::kFriends);
    const auto vegetables = album.calcOpenCount(MVLotAlbum::kEnemies);
    char text[512];
    std::snprintf(text, sizeof text,
                  "%dマップ目 抜いた野菜:%d\nプレイヤーくじコンプ状況(%d/%d)\nなかまーくじコンプ状況(%d/%d)\n"
                  "やさいくじコンプ状況(%d/%d)",
                  manager->mapNum() + 1, static_cast<int>(manager->stageNum()), styles.first, styles.second,
                  friends.first, friends.second, vegetables.first, vegetables.second);
    return text;
}

void MVPopupDebug::updateLabel() {
    if (statusLabel != nullptr) statusLabel->setString(statusText());
}

// Writes starting values to the store only: texts become empty, counters 0 and the level 1. The
// manager keeps its old values in memory and could save them again, so a caller has to hold it
// back until the app ends.
void MVPopupDebug::clearProgress() {
    auto& store = engine::Store::getInstance();
    for (const char* key :
         {MVSaveKey::kUserSkillLv, MVSaveKey::kUserPartyLv, MVSaveKey::kEnemyOpenList,
          MVSaveKey::kTutorialNowIndex, MVSaveKey::kServerSettingJson, MVSaveKey::kServerSettingTime,
          MVSaveKey::kLastTime, MVSaveKey::kEnemyPopupShowList, MVSaveKey::kReviewNoShow})
        store.setString(key, "");
    store.setDouble(MVSaveKey::kCoinCount, 0.0);
    store.setDouble(MVSaveKey::kGoldCount, 0.0);
    store.setInt(MVSaveKey::kUserLv, 1);
    store.setInt(MVSaveKey::kUserVisualLv, 0);
    store.setInt(MVSaveKey::kStageNum, 0);
    store.setBool(MVSaveKey::kTrainingMode, false);
    store.setInt(MVSaveKey::kReviewCount, 0);
    store.setData(MVSaveKey::kLotAlbum, engine::Bytes());
    store.flush();
}

void MVPopupDebug::funcDebug(int button) {
    MVGameManager* manager = MVGameManager::getInstance();
    engine::logInfo("MVPopupDebug: button %d", button);
    switch (button) {
        case kLevelUpFriends:
            // Starts at 1: index 0 is left out, and each of the others gains one level per click.
            for (int i = 1; i < manager->partyCount; ++i)
                manager->partyLvUp(i);
            MVGameEvents::dispatch(MVEvent::kForcePartyReload);
            break;
        case kNextField: {
            // Every stage left in this field pays as if harvested, so the balance keeps up with the field.
            const int left = manager->getStageVolume() - manager->stageIndex();
            double earned = 0.0;
            for (int i = 0; i < left; ++i) {
                // Read before addStage, so each step pays for the stage being left and not for the
                // next one.
                earned += MVGameManager::getEnemyAverageEen(static_cast<int>(manager->stageNum()));
                manager->addStage();
            }
            manager->setNowCoin(manager->coin + earned);
            auto& store = engine::Store::getInstance();
            // Stored at once, so the skipped stages survive even if the app closes straight after.
            store.setInt(MVSaveKey::kStageNum, static_cast<int>(manager->stageNum()));
            store.flush();
            // The background and stage display do not follow the new number by themselves here;
            // without a game scene only the numbers change.
            if (MVGameSceneLayer* layer = harvestLayer()) {
                layer->reloadBGImages(static_cast<int>(manager->stageNum()));
                if (layer->ui != nullptr) layer->ui->reloadStageUI();
            }
            break;
        }
        case kAutoMode:
            // The flag makes MVPlayer::attack take a quarter of the vegetable's maximum hit points
            // per pull, so four pulls are worth a full bar.
            manager->isDebugMode = !manager->isDebugMode;
            break;
        case kAcorns:
            manager->setNowCoin(manager->coin + kAcornHarvests * MVGameManager::getEnemyAverageEen(
                                                                     static_cast<int>(manager->stageNum())));
            break;
        case kSeeds:
            manager->addGold(kSeedGift);
            break;
        case kSkillRecovery:
            for (int i = 0; i < MVSkill::kCount; ++i)
                manager->resetSkillWait(i);
            break;
        case kReset:
            clearProgress();
            // Nothing may pay or save over the cleared keys before the app ends.
            manager->transitionPause = true;
            // On the running scene: closing the popup meanwhile must not cancel the quit.
            if (engine::Scene* scene = engine::Director::getInstance().getRunningScene())
                scene->scheduleOnce([](float) { engine::Director::getInstance().end(); }, kQuitDelay,
                                    "debugQuit");
            break;
        case kHarvest:
            // Knocks the vegetable down: its hit points go to 0 and it is harvested as by a last pull.
            manager->attack(manager->enemyHp);
            break;
        default:
            engine::logWarn("MVPopupDebug: no button %d", button);
            // Leaves without refreshing the status, as an unknown number has changed nothing.
            return;
    }
    // Reached by every known button, so a new case that ends in break gets its status refreshed
    // too.
    updateLabel();
}
