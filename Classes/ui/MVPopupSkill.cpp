/*
 * Builds the card of a skill in init and sells the skill in onClickButton. init places the parts
 * down from the panel's top edge and stops early for a learned skill, so the price button exists
 * just on the card of an unlearned one. A press then either hands over to the tutorial or reads
 * the record and balance again, pays and closes. Both methods take the price from learningCost, so
 * the price shown and the price charged follow one formula.
 */
#include "Classes/ui/MVPopupSkill.h"

#include <cstdio>
#include <string>

#include "Classes/model/MVGameEvents.h"
#include "Classes/model/MVGameManager.h"
#include "Classes/model/MVTutorialState.h"
#include "Classes/model/MVTutorialSteps.h"
#include "Classes/shell/MVEventNames.h"
#include "Classes/shell/MVSounds.h"
#include "Classes/shell/pz_utils.h"
#include "Classes/ui/MVUIHelpers.h"
#include "engine/base/Log.h"

namespace {

constexpr int kTextSkill = 456;
constexpr int kTextLearn = 376;
constexpr float kAboveRule = 8.f;

// Covers both steps in which the button reports to the tutorial instead of buying; init withholds
// the close button during kLearnSkill alone.
bool tutorialReadingSkillSteps() {
    const MVTutorialState* tutorial = MVTutorialState::getInstance();
    return tutorial->isReading(MVTutorialStep::kLearnSkill) ||
           tutorial->isReading(MVTutorialStep::kAwakening);
}

// The price of the next level: a skill at level 0 is priced as level 1. The result changes once
// the level rises, so take it before skillLvUp.
double learningCost(const MVSkillData& skill) {
    return MVGameManager::getSkillLvUpCost(skill.cost, skill.level + 1);
}

}  // namespace

MVPopupSkill* MVPopupSkill::create(int skillIndex) {
    return make<MVPopupSkill>(skillIndex);
}

bool MVPopupSkill::init(int index) {
    MVGameManager* game = MVGameManager::getInstance();
    const MVSkillData skill = game->getSkillData(index);
    // A negative index in the record marks it as missing; the check comes before the base init, so
    // nothing is built for it.
    if (skill.index < 0) {
        engine::logWarn("MVPopupSkill: skill %d has no record; no card", index);
        return false;
    }
    if (!MVPopupBase::init()) return false;
    using namespace MVUIHelpers;
    skillIndex = index;
    const bool learned = skill.level > 0;

    const float w = kPanelWidth;
    const float h = learned ? kLearnedHeight : kUnlearnedHeight;
    engine::Scale9Sprite* card = addPanel(this, w, h);
    // While the tutorial teaches learning, the card can only be left through its button.
    if (!MVTutorialState::getInstance()->isReading(MVTutorialStep::kLearnSkill))
        addCloseButton(card, [this](engine::Ref*) { closePopup(); });

    char number[96];
    std::snprintf(number, sizeof number, "%s %02d", text(kTextSkill).c_str(), skill.index + 1);
    addNumberPlate(card, number, "ui/popup/magical_no-bg.png", 23.f, "number");
    addCardName(card, skill.name);

    char picturePath[32];
    std::snprintf(picturePath, sizeof picturePath, "skill/%02d/detail.png", skillIndex);
    if (auto* picture = engine::Sprite::create(picturePath)) {
        picture->setAnchorPoint(engine::Vec2(0.5f, 1.f));
        picture->setPosition(w / 2.f, h - 235.f);
        picture->setName("picture");
        card->addChild(picture);
    }

    // Two ruled lines under the picture hold the description. Like the friend card's, the text
    // stands a little above its place so the rules run under the letters, not through them.
    engine::Label* description =
        makeLabel(skill.description, 33.f, kBrown, 490.f, engine::TextHAlignment::LEFT);
    // The line height of 40 equals the distance between the two rules below, h - 537 and h - 577:
    // on the 740-high card they lie at 203 and 163.
    description->setLineHeight(40.f);
    description->setAnchorPoint(engine::Vec2(0.5f, 1.f));
    description->setPosition(w / 2.f, h - 500.f + kAboveRule);
    description->setName("description");
    card->addChild(description);
    fitLines(description, 2);
    sitOnRules(description, h - 535.f);
    for (float y : {h - 537.f, h - 577.f}) {
        if (auto* line = engine::Sprite::create("ui/popup/line_brown.png")) {
            line->setPosition(w / 2.f, y);
            card->addChild(line);
        }
    }

    // The learned card ends here and learnButton stays nullptr.
    if (learned) return true;

    const double cost = learningCost(skill);
    const bool affordable = game->coin > cost;
    const PriceButton price = makePriceButton(affordable ? "ui/btn/green.png" : "ui/btn/gray.png",
                                              affordable ? "ui/btn/bar_green.png" : "ui/btn/bar_gray.png",
                                              pz_utils::formatText(cost), text(kTextLearn));
    learnButton = price.button;
    learnButton->setAnchorPoint(engine::Vec2(0.5f, 0.f));
    learnButton->setPosition(w / 2.f, 32.f);
    learnButton->setSwallowTouches(false);
    learnButton->setName("learn");
    card->addChild(learnButton);
    // A gray button shows the price and does nothing.
    if (affordable)
        learnButton->addClickEventListener([this](engine::Ref* sender) { onClickButton(sender); });
    return true;
}

void MVPopupSkill::onClickButton(engine::Ref*) {
    if (tutorialReadingSkillSteps()) {
        // The tutorial takes over from here: nothing is paid, and this path does not close the
        // card.
        MVGameEvents::dispatch(MVEvent::kTutorialNewMagical);
        return;
    }
    // A second press while the card fades out must not pay a second time.
    if (isClosing()) return;
    MVGameManager* game = MVGameManager::getInstance();
    // Read again because the level and the balance can have changed since init drew the button.
    const MVSkillData skill = game->getSkillData(skillIndex);
    const double cost = learningCost(skill);
    if (skill.level > 0) {
        // Learned meanwhile (another card of the same skill): the card offers learning only.
        engine::logInfo("MVPopupSkill: skill %d is already learned; nothing charged", skillIndex);
    } else if (game->coin > cost) {
        MVSounds::playSE(MVSound::kOpenSkill);
        game->skillLvUp(skillIndex);
        // cost was fixed before the level rose, so this takes the price of the level just learned.
        game->setNowCoin(game->coin - cost);
    }
    closePopup();
}
