// The tutorials of the first stages: the first taps and harvest (2, 3), levelling the pair and its
// styles (4, 5), the first friend (6, 7) and the boss sign with the friends' levels (8, 9).
#include "Classes/model/MVGameEvents.h"
#include "Classes/model/MVGameManager.h"
#include "Classes/model/MVPopupData.h"
#include "Classes/model/MVPopupTypes.h"
#include "Classes/model/MVTutorialSteps.h"
#include "Classes/scene/MVTutorialManager.h"
#include "Classes/scene/MVTutorialStepSupport.h"
#include "Classes/ui/MVPopupParty.h"

using namespace MVTutorialStepSupport;

namespace {

// Party index of the friend who is hired in hireFriend, named in friendHelps and levelled in
// bossSign. The pair is index 0 in the same partyLvUp call.
constexpr int kFriend = 1;

// Like the other step tables, it shows one page per call and answers true when that page exists. A
// page without a case, here 3 and up, answers false.
bool firstTaps(MVTutorialManager& t, int page) {
    switch (page) {
        case 0: {
            MVPopupData guide;
            guide.type = MVPopupType::kTutorial;
            MVGameEvents::showPopup(guide);
            msg(t, 150, middle());
            return true;
        }
        case 1: {
            t.makePoint(at(500.f, adHeight() + 700.f), true, true);
            msg(t, 151, middle(), kNoArrow);
            t.enableTapNow();
            // The hole is cut to the frame, so the frame has to be made first. With a frame height
            // of 405 the hole is 400 high, starts at gameHeight() - 400 and ends at the top of the
            // game area. A height of 0 cuts no hole.
            const float h = t.makeYellowFrame().height;
            if (h > 0.f) t.makeGray(engine::Rect(0.f, gameHeight() - h + 5.f, 640.f, h - 5.f), true);
            return true;
        }
        case 2:
            // The frame, the point and the gray stay until the first vegetable is harvested.
            t.close();
            return true;
    }
    return false;
}

// Takes over the screen as firstTaps leaves it: page 0 removes the gray, the point and the yellow
// frame that firstTaps does not remove itself.
bool acorns(MVTutorialManager& t, int page) {
    switch (page) {
        case 0:
            msg(t, 152, middle(), kWaitPicture, kBig);
            t.removeGray();
            t.removePoint();
            t.removeYellowFrame();
            return true;
        case 1:
            msg(t, 410, middle());
            return true;
        case 2:
            t.makeGray(engine::Rect());
            msg(t, 411, upper());
            // Added under a tag because it outlives this page: page 3 leaves it in place and page
            // 4 looks it up by the same tag to remove it.
            t.addPicture("ui/tutorial/een.png", at(193.f, 674.f), MVTutorialManager::kTagAcorn);
            return true;
        case 3:
            t.makeGray(engine::Rect());
            msg(t, 412, upper());
            return true;
        case 4:
            msg(t, 413, upper());
            t.layerNode->removeChildByTag(MVTutorialManager::kTagAcorn);
            // No page here takes the counter down again; pairLevelUp does that on its page 0.
            setCounter(t, 2);
            return true;
        case 5:
            t.close();
            return true;
    }
    return false;
}

// Leads through two guided taps to the pair's first level. Pages 2 and 3 each accept taps in one
// rectangle, and page 4 raises the level from code before it hands over to the styles.
bool pairLevelUp(MVTutorialManager& t, int page) {
    switch (page) {
        case 0:
            msg(t, 414, middle());
            t.makeGray(engine::Rect(443.f, 1072.f, 177.f, 58.f));
            t.makeArrow(at(532.f, gameHeight() - 120.f), true);
            t.removeCounter();
            return true;
        case 1:
            msg(t, 415, middle());
            t.makeGray(engine::Rect());
            return true;
        case 2:
            t.makePoint(at(250.f, adHeight() + 120.f));
            msg(t, 415, middle(), kNoArrow);
            // Hole and tap area are one rectangle, x 9 to 139 and y 104 to 218. Page 3 does the
            // same with its own rectangle.
            holeAndTap(t, engine::Rect(9.f, 104.f, 130.f, 114.f));
            t.enableTapNow();
            t.makeTapMark(at(92.f, 297.f));
            return true;
        case 3:
            holeAndTap(t, engine::Rect(28.f, 216.f, 223.f, 129.f));
            t.enableTapNow();
            msg(t, 415, middle());
            t.makePoint(at(360.f, adHeight() + 170.f));
            t.makeTapMark(at(202.f, 406.f));
            return true;
        case 4: {
            MVGameManager* gm = MVGameManager::getInstance();
            // The check limits the gift to one level: if this page is shown again when the pair is
            // past level 1, nothing is added.
            if (gm->playerLv == 1) gm->partyLvUp(0);  // the first level is on the house
            t.skip(MVTutorialStep::kPairLevelUp, MVTutorialStep::kStyles);
            return true;
        }
    }
    return false;
}

// Page 3 hands the screen to a popup and waits for it to close. The pages around it put up
// messages, page 5 also starts a counter of 2, and page 6 closes.
bool styles(MVTutorialManager& t, int page) {
    switch (page) {
        case 0:
            msg(t, 416, middle());
            return true;
        case 1:
            msg(t, 417, middle(), kRed);
            return true;
        case 2:
            msg(t, 418, middle());
            return true;
        case 3: {
            t.hideMessage();
            // Nothing counts until the show of the next style is over.
            t.tapArea = engine::Rect(0.f, 0.f, 1.f, 1.f);
            MVPopupData show;
            show.type = MVPopupType::kMorphing;
            show.value = -1;
            // Copied so that the callback can compare it later. The page is written out as 3 in
            // the callback, so that number has to follow if this case is renumbered.
            const int shownType = t.type;
            show.closeCallback = [shownType](int) {
                // The popup may close after the tutorial has moved on. Without the test below, a
                // late close would push some other page forward.
                MVTutorialManager* tutorial = MVTutorialManager::getInstance();
                if (tutorial->type == shownType && tutorial->page == 3) tutorial->advance();
            };
            MVGameEvents::showPopup(show);
            return true;
        }
        case 4:
            msg(t, 419, middle());
            return true;
        case 5:
            msg(t, 420, middle());
            setCounter(t, 2);
            return true;
        case 6:
            t.close();
            return true;
    }
    return false;
}

// Pages 1 and 2 guide one tap each, page 3 hires the friend and opens the friend's card, and
// closing the card leads to page 4, which skips to friendHelps.
bool hireFriend(MVTutorialManager& t, int page) {
    MVGameManager* gm = MVGameManager::getInstance();
    switch (page) {
        case 0:
            // Sets the counter that styles started at 2 to 0 remaining.
            setCounter(t, 0);
            gm->tutorialPause = true;
            msg(t, 155, upper());
            t.makeBalloon(text(158), at(194.f, adHeight() + 175.f), false);
            return true;
        case 1:
            holeAndTap(t, engine::Rect(137.f, 103.f, 120.f, 115.f));
            msg(t, 156, upper());
            t.makePoint(at(355.f, 209.f));
            // Uses the same rectangle as the hole, and the two have to change together. Its middle
            // is 137 + 120 / 2 = 197, so the mark is placed at 197 - kMarkTipX and its fingertip
            // falls on x 197.
            markOnControl(t, engine::Rect(137.f, 103.f, 120.f, 115.f), 327.f);
            t.enableTapNow();
            return true;
        case 2:
            t.makePoint(at(355.f, 288.f));
            markOnControl(t, engine::Rect(20.f, 237.f, 200.f, 100.f), 405.f);
            msg(t, 156, upper(), kNoArrow);
            t.makeBalloon(text(158), at(139.f, 517.f), false);
            holeAndTap(t, engine::Rect(20.f, 237.f, 200.f, 100.f));
            t.enableTapNow();
            return true;
        case 3: {
            // Level 0 is a friend not hired yet, so showing this page again does not raise a
            // friend who is already in the party.
            if (gm->getPartyData(kFriend).level == 0) gm->partyLvUp(kFriend);  // hired for free
            t.makeBalloon("", engine::Vec2(), true);
            t.tapArea = engine::Rect(0.f, 0.f, 1.f, 1.f);  // the card's own button goes on
            MVPopupParty* card = MVPopupParty::create(kFriend);
            // This page is left when the card closes. Without a card that moment would not come,
            // and the tap area is a single unit square, so the step is moved on here.
            if (card == nullptr) {
                t.advance();
                return true;
            }
            const int shownType = t.type;
            card->closeCallback = [shownType](int) {
                MVTutorialManager* tutorial = MVTutorialManager::getInstance();
                if (tutorial->type == shownType && tutorial->page == 3) tutorial->advance();
            };
            card->popupType = MVPopupType::kParty;
            t.layerNode->addChild(card, 20);
            return true;
        }
        case 4:
            t.skip(MVTutorialStep::kHireFriend, MVTutorialStep::kFriendHelps);
            return true;
    }
    return false;
}

// Four pages and no closing one: page 3 puts up the last message with a counter of 2, and page 4
// answers false.
bool friendHelps(MVTutorialManager& t, int page) {
    MVGameManager* gm = MVGameManager::getInstance();
    switch (page) {
        case 0: {
            gm->tutorialPause = true;
            const std::string name = gm->getPartyData(kFriend).name;
            // The friend's name takes the place of %s in text 160, so a translation without that
            // placeholder shows no name.
            msg(t, MVUtil::replace(text(160), "%s", name), middle(), kWaitPicture);
            t.makeGray(engine::Rect(224.f, 748.f, 140.f, 140.f));
            t.makeArrow(at(293.f, 684.f), true);
            return true;
        }
        case 1:
            msg(t, 459, middle(), kWaitPicture);
            t.makeGray(engine::Rect());
            return true;
        case 2:
            msg(t, 460, middle());
            t.makeGray(engine::Rect());
            return true;
        case 3:
            msg(t, 420, middle());
            setCounter(t, 2);
            return true;
    }
    return false;
}

// Shows the boss sign, then guides two taps towards the friend's level-up. The level itself is
// given on page 7, together with the skip to friendLevelUp.
bool bossSign(MVTutorialManager& t, int page) {
    MVGameManager* gm = MVGameManager::getInstance();
    switch (page) {
        case 0:
            gm->tutorialPause = true;
            msg(t, 421, upper());
            return true;
        case 1:
        case 2:
            msg(t, page == 1 ? 422 : 423, upper());
            t.makeGray(engine::Rect(18.f, 459.f, 170.f, 170.f));
            // The last argument goes with the side the arrow is on. This hole ends at y 459 + 170
            // = 629 and the arrow stands above it at 678, with false; in friendHelps the arrow is
            // at 684, below a hole that starts at 748, with true.
            t.makeArrow(at(101.f, 678.f), false);
            return true;
        case 3:
            t.makeGray(engine::Rect());
            msg(t, 424, upper());
            return true;
        case 4:
            msg(t, 425, middle());
            return true;
        case 5:
            msg(t, 426, middle(), "item/een.png");
            holeAndTap(t, engine::Rect(139.f, 104.f, 119.f, 119.f));
            t.makePoint(at(360.f, 208.f));
            markOnControl(t, engine::Rect(139.f, 104.f, 119.f, 119.f), 324.f);
            t.enableTapNow();
            return true;
        case 6:
            msg(t, 426, middle(), "item/een.png");
            holeAndTap(t, engine::Rect(22.f, 239.f, 202.f, 94.f));
            t.makePoint(at(363.f, 290.f));
            markOnControl(t, engine::Rect(22.f, 239.f, 202.f, 94.f), 406.f);
            t.enableTapNow();
            return true;
        case 7:
            t.skip(MVTutorialStep::kBossSign, MVTutorialStep::kFriendLevelUp);
            // Tests for exactly level 1, so a friend who is already higher gets nothing extra.
            if (gm->getPartyData(kFriend).level == 1) gm->partyLvUp(kFriend);
            return true;
    }
    return false;
}

// Both pages light the square that friendHelps also uses on its page 0. There is no closing page:
// page 2 answers false.
bool friendLevelUp(MVTutorialManager& t, int page) {
    switch (page) {
        case 0:
            MVGameManager::getInstance()->tutorialPause = true;
            t.makeGray(engine::Rect(224.f, 748.f, 140.f, 140.f));
            msg(t, 427, middle(), kWaitPicture);
            return true;
        case 1:
            t.makeGray(engine::Rect(224.f, 748.f, 140.f, 140.f));
            msg(t, 428, middle());
            return true;
    }
    return false;
}

}  // namespace

// Entry point for both step tables. A type without a case here goes on to showLate and its answer
// is passed back, so false means that no table has this type, or that its table lacks the page.
bool MVTutorialSteps::show(MVTutorialManager& tutorial, int type, int page) {
    switch (type) {
        case MVTutorialStep::kFirstTaps:
            return firstTaps(tutorial, page);
        case MVTutorialStep::kAcorns:
            return acorns(tutorial, page);
        case MVTutorialStep::kPairLevelUp:
            return pairLevelUp(tutorial, page);
        case MVTutorialStep::kStyles:
            return styles(tutorial, page);
        case MVTutorialStep::kHireFriend:
            return hireFriend(tutorial, page);
        case MVTutorialStep::kFriendHelps:
            return friendHelps(tutorial, page);
        case MVTutorialStep::kBossSign:
            return bossSign(tutorial, page);
        case MVTutorialStep::kFriendLevelUp:
            return friendLevelUp(tutorial, page);
        default:
            return MVTutorialStepSupport::showLate(tutorial, type, page);
    }
}
