// The tutorials of the later stages: the boss time bar (10), the first skill (11, 12) and its
// recovery (13), a lost boss fight (14, 15) and the magic cat (16).
#include <string>

#include "Classes/model/MVGameManager.h"
#include "Classes/model/MVPopupTypes.h"
#include "Classes/model/MVTutorialSteps.h"
#include "Classes/scene/MVTutorialManager.h"
#include "Classes/scene/MVTutorialStepSupport.h"
#include "Classes/shell/MVEventNames.h"
#include "Classes/ui/MVPopupLose.h"
#include "Classes/ui/MVPopupSkill.h"
#include "engine/actions/Actions.h"
#include "engine/nodes/Label.h"

using namespace MVTutorialStepSupport;

namespace {

// Index of the skill these tutorials teach. The same number picks the entry in gm->skills, the
// skill card, the level-up and the free start, so it has to be a valid index there.
constexpr int kSkill = 0;
const engine::Rect kNoTap(0.f, 0.f, 1.f, 1.f);  // a tap area no tap can hit: the game moves the step on
const engine::Rect kBossBar(20.f, 1051.f, 434.f, 49.f);
const engine::Rect kSkillButton(20.f, 216.f, 95.f, 95.f);
const engine::Rect kRebossButton(293.f, 1046.f, 162.f, 47.f);
// Serves as hole and as tap area on page 1 of magicCat, so moving it moves both the light and the
// place that takes the tap.
const engine::Rect kCatSquare(287.f, 839.f, 150.f, 150.f);

// The countdown before the boss timer starts: each number grows and fades over a second.
void countdown(MVTutorialManager& t, const char* number) {
    t.hideMessage();
    // With taps blocked, the step moves on when the number has faded and not when the player taps,
    // so 3, 2 and 1 take about three seconds together.
    t.tapBlocked = true;
    // One label serves all three numbers: the call for 3 creates it, and the calls for 2 and 1
    // find it by its tag. bossTimer removes it after the last one.
    auto* label = t.layerNode->getChildByTag<engine::Label*>(MVTutorialManager::kTagCountdown);
    if (label == nullptr) {
        const MVUtil::LabelFont font = MVUtil::fontForLang(200.f);
        label = engine::Label::createWithTTF("", font.file, font.size);
        label->setTag(MVTutorialManager::kTagCountdown);
        label->setName("tutorialCountdown");
        label->setTextColor(engine::Color4B(247, 104, 74, 255));
        label->enableOutline(engine::Color4B(255, 255, 255, 255), 10);
        // Anchored at its middle, so the number grows evenly around its centre and not away from a
        // corner.
        label->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        label->setPosition(320.f, gameHeight() / 2.f);
        t.layerNode->addChild(label, 30);
    }
    label->setString(number);
    // Starting values of the animation below: within the same second the opacity falls from 255 to
    // 0 while the scale grows from 1 to 1.5. The callback runs when both are done.
    label->setOpacity(255);
    label->setScale(1.f);
    engine::Label* shown = label;
    label->runAction(engine::Sequence::create(
        engine::Spawn::create(engine::ScaleTo::create(1.f, 1.5f), engine::FadeTo::create(1.f, 0)),
        engine::CallFunc::create([shown] {
            // The label is restored first and advance() comes last, because the step it leads to
            // gives the label its next number or removes it.
            shown->setOpacity(255);
            shown->setScale(1.f);
            MVTutorialManager::getInstance()->advance();
        })));
}

// Page 0 moves on through an event and pages 5 to 7 through the countdown's callback. Pages 1 to 4
// explain the time bar, and page 8 clears up and finishes.
bool bossTimer(MVTutorialManager& t, int page) {
    switch (page) {
        case 0:
            MVGameManager::getInstance()->tutorialPause = true;
            // This page shows no message: it waits for the boss to finish appearing, and the tap
            // area set below keeps a tap from ending that wait early.
            t.listenOnce(MVEvent::kEndAppearBoss, [] { MVTutorialManager::getInstance()->advance(); });
            t.tapArea = kNoTap;
            return true;
        case 1:
            t.makeGray(engine::Rect());
            msg(t, 429, middle());
            return true;
        case 2:
        case 3:
            t.makeGray(kBossBar);
            t.makeArrow(at(226.f, 996.f), true);
            msg(t, page == 2 ? 430 : 431, middle());
            return true;
        case 4:
            t.makeGray(kBossBar);
            msg(t, 162, middle());
            return true;
        case 5:
            countdown(t, "3");
            return true;
        case 6:
            countdown(t, "2");
            return true;
        case 7:
            countdown(t, "1");
            return true;
        case 8:
            // The countdown's callback has just put the label back to full opacity and size, so
            // without this line the last number would stand on the layer again.
            t.layerNode->removeChildByTag(MVTutorialManager::kTagCountdown);
            t.finish();  // the boss timer runs from here
            return true;
    }
    return false;
}

// Page 1 guides the tap on the skill button, and page 2 opens the skill card and waits for the
// kTutorialNewMagical event. Page 3 gives the skill its level, removes the card and skips to
// awakening.
bool learnSkill(MVTutorialManager& t, int page) {
    MVGameManager* gm = MVGameManager::getInstance();
    switch (page) {
        case 0:
            gm->tutorialPause = true;
            msg(t, 163, middle());
            return true;
        case 1:
            msg(t, 433, middle());
            holeAndTap(t, engine::Rect(20.f, 214.f, 96.f, 96.f));
            t.makePoint(at(218.f, 293.f));
            markOnControl(t, engine::Rect(20.f, 214.f, 96.f, 96.f), 407.f);
            t.enableTapNow();
            return true;
        case 2: {
            t.hideMessage();
            t.listenOnce(MVEvent::kTutorialNewMagical, [] {
                MVTutorialManager* tutorial = MVTutorialManager::getInstance();
                // Drops the three-second hint started further down if it has not run yet, so that
                // it does not draw over the next page.
                tutorial->layerNode->stopAllActions();
                tutorial->advance();
            });
            if (MVPopupSkill* card = MVPopupSkill::create(kSkill)) {
                card->setTag(MVTutorialManager::kTagSkillPopup);
                card->popupType = MVPopupType::kSkill;
                // The order of -1 puts the card beneath those children of the layer that have
                // order 0 or more. The tag set above is how page 3 finds the card to remove it.
                t.layerNode->addChild(card, -1);
            }
            MVTutorialManager* tutorial = &t;
            // The hint is an action of layerNode, the node whose actions the event handler above
            // and page 3 stop. Run on another node, it would survive both.
            t.layerNode->runAction(engine::Sequence::create(
                engine::DelayTime::create(3.f), engine::CallFunc::create([tutorial] {
                    // When the delay ends, the tutorial may be on another page or over, and then
                    // nothing is drawn.
                    if (!tutorial->isReading(MVTutorialStep::kLearnSkill) || tutorial->page != 2) return;
                    // The hole spans x 208 to 432 and y 270 to 385, so its middle is (320, 327.5).
                    // The point below subtracts its tip offsets, which puts the tip itself on
                    // (320, 327).
                    tutorial->makeGray(engine::Rect(208.f, 270.f, 224.f, 115.f));
                    // The given place points below the learn button.
                    tutorial->makePoint(
                        at(320.f - MVTutorialManager::kPointTipX, 327.f - MVTutorialManager::kPointTipY));
                    tutorial->makeTapMark(at(321.f, 502.f));
                })));
            return true;
        }
        case 3:
            t.layerNode->stopAllActions();
            // Level 0 is a skill not learned yet. If the page is shown again after the gift, the
            // skill keeps its level.
            if (gm->skills[static_cast<size_t>(kSkill)].level == 0)
                gm->skillLvUp(kSkill);  // learned for free
            t.layerNode->removeChildByTag(MVTutorialManager::kTagSkillPopup);
            t.skip(MVTutorialStep::kLearnSkill, MVTutorialStep::kAwakening);
            return true;
    }
    return false;
}

// Page 3 confines the tap to the skill button, page 4 starts the skill free of charge, and page 5
// frames the area to tap while the message explains it. Page 6 removes the frame and finishes.
bool awakening(MVTutorialManager& t, int page) {
    MVGameManager* gm = MVGameManager::getInstance();
    switch (page) {
        case 0:
            gm->tutorialPause = true;
            msg(t, 434, middle(), kWaitPicture);
            return true;
        case 1:
            t.makeGray(engine::Rect());
            msg(t, 435, middle());
            return true;
        case 2:
            msg(t, 436, middle(), kRed);
            t.makeGray(engine::Rect());
            return true;
        case 3:
            msg(t, 437, middle());
            holeAndTap(t, kSkillButton);
            t.makePoint(at(214.f, 290.f));
            markOnControl(t, kSkillButton, 408.f);
            return true;
        case 4:
            // A relaunch can bring this step back while the free start still runs.
            if (gm->skills[static_cast<size_t>(kSkill)].state != MVSkillData::kActive)
                gm->startSkill(kSkill, true);
            msg(t, 164, middle());
            return true;
        case 5: {
            // The frame has to exist before its height can be read from the node under its tag.
            // The hole is 5 units lower than the frame, as in firstTaps: a height of 605 gives a
            // hole 600 high that ends at gameHeight().
            t.makeYellowFrame();
            const float h =
                t.layerNode->getChildByTag(MVTutorialManager::kTagYellowFrame)->getContentSize().height;
            t.makeGray(engine::Rect(0.f, gameHeight() - h + 5.f, 640.f, h - 5.f));
            t.enableTapNow();
            msg(t, 438, middle());
            return true;
        }
        case 6:
            t.removeYellowFrame();
            t.finish();
            return true;
    }
    return false;
}

// The picture added on page 2 stays up through page 3, and page 4 removes it by its tag. Page 4
// also finishes the tutorial before it asks for the daily draw, which has to wait until then.
bool skillWait(MVTutorialManager& t, int page) {
    switch (page) {
        case 0:
            MVGameManager::getInstance()->tutorialPause = true;
            msg(t, 439, middle());
            return true;
        case 1:
            msg(t, 440, middle(), kRed);
            t.makeGray(engine::Rect(20.f, 217.f, 95.f, 95.f));
            t.makeArrow(at(68.f, 368.f), false);
            return true;
        case 2:
            msg(t, 441, middle(), kRed);
            t.makeGray(engine::Rect());
            t.addPicture("ui/tutorial/magical.png", at(320.f, 373.f), MVTutorialManager::kTagSkillsPicture);
            return true;
        case 3:
            msg(t, 442, middle());
            t.makeGray(engine::Rect());
            return true;
        case 4:
            t.layerNode->removeChildByTag(MVTutorialManager::kTagSkillsPicture);
            t.finish();
            // The daily draw waited for this tutorial. Under the draw the box's fade would only
            // play once the player comes back, so it goes at once.
            if (MVGameManager::getInstance()->checkLotScene()) {
                // Looked up after finish(), so the box may no longer be there; hence the test for
                // null.
                if (engine::Node* box = t.layerNode->getChildByTag(MVTutorialManager::kTagMessage))
                    box->setVisible(false);
            }
            return true;
    }
    return false;
}

// One lose popup lies under the explanation from page 0 on. Page 4 closes it and lets the boss
// fight go on, so the player does not have to answer the popup.
bool bossTimeUp(MVTutorialManager& t, int page) {
    switch (page) {
        case 0: {
            MVGameManager::getInstance()->tutorialPause = true;
            // Looked up by tag first, so showing page 0 again does not stack a second popup on the
            // layer.
            if (t.layerNode->getChildByTag(MVTutorialManager::kTagLosePopup) == nullptr) {
                if (MVPopupLose* lose = MVPopupLose::create()) {
                    lose->setTag(MVTutorialManager::kTagLosePopup);
                    lose->popupType = MVPopupType::kLose;
                    // Order -2 keeps the popup beneath the layer's children of higher order, so it
                    // serves as the background of the texts.
                    t.layerNode->addChild(lose, -2);
                }
            }
            t.makeGray(engine::Rect());
            msg(t, 443, top());
            return true;
        }
        case 1:
            t.makeGray(engine::Rect(453.f, 1033.f, 164.f, 46.f));
            t.makeArrow(at(535.f, 970.f), true);
            msg(t, 445, upper(), "item/seed.png");
            return true;
        case 2:
            t.makeGray(engine::Rect());
            msg(t, 444, top(), "item/seed.png");
            return true;
        case 3:
            msg(t, 166, top());
            return true;
        case 4: {
            t.tapArea = kNoTap;
            if (auto* lose = t.layerNode->getChildByTag<MVPopupLose*>(MVTutorialManager::kTagLosePopup)) {
                // Closed from here: its own buttons would charge a seed or give up.
                lose->closeCallback = nullptr;
                lose->closePopup();
            }
            t.layerNode->runAction(
                engine::Sequence::create(engine::DelayTime::create(0.2f), engine::CallFunc::create([] {
                                             // Runs 0.2 seconds later, so it asks again whether
                                             // this tutorial is still the one being read. If not,
                                             // the boss gets no new timer and the pause is left
                                             // alone.
                                             MVTutorialManager* tutorial = MVTutorialManager::getInstance();
                                             if (!tutorial->isReading(MVTutorialStep::kBossTimeUp)) return;
                                             MVGameManager* gm = MVGameManager::getInstance();
                                             // The pause set on page 0 is lifted before
                                             // continueBoss(), so that the timer does not start in
                                             // a game that still counts as paused.
                                             gm->tutorialPause = false;
                                             gm->continueBoss();  // a full timer, for free this once
                                             tutorial->close();
                                         })));
            return true;
        }
    }
    return false;
}

// Explanations only: no page here narrows the tap area or gives the player anything. There is no
// closing page either, so page 7 answers false.
bool training(MVTutorialManager& t, int page) {
    switch (page) {
        case 0:
            MVGameManager::getInstance()->tutorialPause = true;
            msg(t, 167, upper());
            return true;
        case 1:
            t.makeArrow(at(381.f, 998.f), true);
            msg(t, 462, upper(), "ui/reboss/btn.png");
            t.makeGray(kRebossButton);
            return true;
        case 2:
            t.makeGray(engine::Rect());
            msg(t, 446, upper());
            return true;
        case 3:
            // The two options combine to 2 | 4 = 6. msg tests each bit on its own, so the text is
            // big and red, and because bit 1 is clear the arrow stays. An int in this place also
            // selects the overload that fills in the walking picture.
            msg(t, 447, upper(), kBig | kRed);
            t.makeGray(engine::Rect(139.f, 105.f, 113.f, 113.f));
            t.makeArrow(at(193.f, 280.f), false);
            return true;
        case 4:
            msg(t, 448, upper(), kBig | kRed);
            t.makeGray(engine::Rect(8.f, 105.f, 250.f, 111.f));
            t.makeArrow(at(136.f, 277.f), false);
            return true;
        case 5:
            msg(t, 463, upper());
            t.makeGray(engine::Rect());
            return true;
        case 6:
            msg(t, 450, upper(), "ui/reboss/btn.png");
            t.makeGray(kRebossButton);
            t.makeArrow(at(381.f, 995.f), true);
            return true;
    }
    return false;
}

// Two guided taps, on the cat (page 1) and on its treasure (page 5), with a timed page after the
// first and two pages of text before the second.
bool magicCat(MVTutorialManager& t, int page) {
    switch (page) {
        case 0:
            MVGameManager::getInstance()->tutorialPause = true;
            t.makeGray(kCatSquare);
            msg(t, 451, middle(), kBig);
            return true;
        case 1:
            holeAndTap(t, kCatSquare);
            t.enableTapNow();
            msg(t, 452, middle(), kNoArrow);
            t.makePoint(at(548.f, 959.f));
            t.makeTapMark(at(383.f, 1044.f));
            return true;
        case 2: {
            // The harvest layer has the cat drop its treasure and leave; the step goes on by itself.
            t.hideMessage();
            t.tapArea = kNoTap;
            // Page 2 is left by this timer after one second. The callback compares tutorial and
            // page first, so if page 2 has been left in the meantime it does not move a later page
            // on.
            t.layerNode->runAction(engine::Sequence::create(
                engine::DelayTime::create(1.f), engine::CallFunc::create([] {
                    MVTutorialManager* tutorial = MVTutorialManager::getInstance();
                    if (tutorial->isReading(MVTutorialStep::kMagicCat) && tutorial->page == 2)
                        tutorial->advance();
                })));
            return true;
        }
        case 3:
            t.makeGray(engine::Rect());
            msg(t, 453, upper(), "chara/witch.png");
            t.addPicture("ui/tutorial/treasure.png", at(439.f, 600.f));
            return true;
        case 4:
            t.makeGray(engine::Rect());
            msg(t, 454, upper(), "chara/witch.png");
            return true;
        case 5:
            msg(t, 464, upper(), "item/treasure.png");
            // Same size and same x as the cat's square but 450 lower, at y 389 instead of 839: the
            // treasure lies straight below the cat.
            holeAndTap(t, engine::Rect(287.f, 389.f, 150.f, 150.f));
            t.makePoint(at(556.f, 534.f));
            t.makeTapMark(at(396.f, 626.f));
            t.enableTapNow();
            return true;
        case 6:
            // The harvest layer has raised "mv_event_tutorial_witch": the treasure collects itself.
            t.finish();
            return true;
    }
    return false;
}

}  // namespace

// Second half of the lookup that MVTutorialSteps::show starts: it receives the types that have no
// case there. A type unknown here as well answers false, and so does a page the chosen table
// lacks.
bool MVTutorialStepSupport::showLate(MVTutorialManager& tutorial, int type, int page) {
    switch (type) {
        case MVTutorialStep::kBossTimer:
            return bossTimer(tutorial, page);
        case MVTutorialStep::kLearnSkill:
            return learnSkill(tutorial, page);
        case MVTutorialStep::kAwakening:
            return awakening(tutorial, page);
        case MVTutorialStep::kSkillWait:
            return skillWait(tutorial, page);
        case MVTutorialStep::kBossTimeUp:
            return bossTimeUp(tutorial, page);
        case MVTutorialStep::kTraining:
            return training(tutorial, page);
        case MVTutorialStep::kMagicCat:
            return magicCat(tutorial, page);
    }
    return false;
}
