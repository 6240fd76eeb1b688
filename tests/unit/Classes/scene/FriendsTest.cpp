// Friends: the attack clock, hiring and levelling, the squid, and the row ropes.
#include "tests/unit/Classes/scene/SceneTestSupport.h"

namespace {

// Drives a harvest scene with friends in it and checks the attack clock, the hiring events, the
// squid, the row ropes and the cheer pictures. hireInSave writes one level for each index 0 to 30
// into the store and must run before startScene, so that the scene comes up with those friends.
// Ids index the level list directly and so must lie in 0 to 30. The tests then set the manager's
// state by hand or raise an event, run frames, and read the result from the layer's nodes and the
// fixture's records.
void hireInSave(const std::vector<int>& ids) {
    std::vector<int> levels(31, 0);
    levels[0] = 1;
    for (int id : ids)
        levels[static_cast<size_t>(id)] = 1;
    std::string text;
    // Each level is followed by a comma, the last one too: friends 1 and 2 give "1,1,1,0," and so
    // on up to index 30.
    for (int level : levels)
        text += std::to_string(level) + ",";
    engine::Store::getInstance().setString("ud_mv_user_party_lv", text);
    engine::Store::getInstance().flush();
}

}  // namespace

TEST_F(SceneTest, FriendsPullOnceASecondForTheirWholeAttack) {
    hireInSave({1, 2});
    startScene();
    const double perSecond = gm()->partyAtkTotal;
    ASSERT_GT(perSecond, 0.0);
    // Far more than three pulls can take, so no harvest cuts in and the loss can be read off
    // exactly.
    gm()->enemyHp = gm()->enemyMaxHp = 1e9;
    seconds(3.f);
    EXPECT_EQ(friendPulls(), 3);
    EXPECT_DOUBLE_EQ(gm()->enemyHp, 1e9 - 3 * perSecond);
    // The newest number asked for is the friends' own, marked isParty and placed at a fixed point.
    const auto& number = particles.back();
    EXPECT_EQ(number.values.at("isParty"), 1);
    EXPECT_EQ(number.values.at("x"), 200);
    EXPECT_EQ(number.values.at("y"), 800);
    EXPECT_EQ(layer->shoutSprite->getPosition(), engine::Vec2(364.f, 880.f)) << "two friends: the hit place";

    // The cheer makes them pull four times a second of game time.
    activate(1);
    // One second at four pulls a second: 3 + 4 = 7.
    seconds(1.f);
    EXPECT_EQ(friendPulls(), 7);

    // A popup freezes the clock where it stands.
    gm()->skills[1].state = MVSkillData::kReady;
    // Half a second at the normal pace brings no eighth pull, so the clock is caught partway to
    // the next one.
    seconds(0.5f);
    const float held = layer->partyAttackTimer;
    gm()->popupPause = true;
    seconds(2.f);
    // Compared exactly: a paused frame must not touch the timer at all, not even by a rounding
    // step.
    EXPECT_EQ(layer->partyAttackTimer, held);
    EXPECT_EQ(friendPulls(), 7);
    EXPECT_FALSE(layer->shoutSprite->isVisible());
}

TEST_F(SceneTest, WithoutFriendsNoFriendDamageAndNoShout) {
    startScene();
    seconds(3.f);
    EXPECT_EQ(friendPulls(), 0);
    // Still the full 100 points the vegetable of stage 0 starts with: nothing but friends or taps
    // would lower it here.
    EXPECT_EQ(gm()->enemyHp, 100.0);
    EXPECT_FALSE(layer->shoutSprite->isVisible());
    for (MVRope* rope : layer->ropeList) {
        EXPECT_FALSE(rope->lineNode->isVisible()) << "row " << rope->row;
        EXPECT_FALSE(rope->stakeSprite->isVisible()) << "row " << rope->row;
    }
}

TEST_F(SceneTest, HiringAndLevellingThroughTheManager) {
    startScene();
    MVRope* row0 = layer->ropeList[0];
    ASSERT_EQ(row0->row, 0);
    ASSERT_TRUE(row0->isEmpty);

    gm()->partyLvUp(6);  // the monkey, row 0, at x 590
    ASSERT_EQ(layer->partyList.size(), 1u);
    MVParty* monkey = layer->partyList[0];
    EXPECT_EQ(monkey->partyData.id, 6);
    EXPECT_EQ(monkey->getLocalZOrder(), gm()->getPartyZPos(6, false));
    EXPECT_EQ(monkey->charaSprite->getPosition(), engine::Vec2(590.f, 831.f));
    EXPECT_FALSE(row0->isEmpty);
    EXPECT_TRUE(row0->lineNode->isVisible());
    // The line is expected at once on hiring, the stake after a frame has run.
    frames(1);
    EXPECT_TRUE(row0->stakeSprite->isVisible());

    gm()->partyLvUp(6);
    EXPECT_EQ(layer->partyList.size(), 1u) << "a level-up adds no actor";
    EXPECT_TRUE(monkey->levelUpEffect->isVisible());
    EXPECT_EQ(monkey->levelUpEffect->getCurrentPackName(), "main");

    // Friend 18 is the squid: it counts in partyList like the others and is also reached through
    // layer->squid. Its body hangs on the layer itself, at depth -26, and not under the actor.
    gm()->partyLvUp(18);
    ASSERT_NE(layer->squid, nullptr);
    EXPECT_EQ(layer->partyList.size(), 2u);
    EXPECT_EQ(layer->squid->bodySprite->getParent(), layer);
    EXPECT_EQ(layer->squid->bodySprite->getLocalZOrder(), -26);
    EXPECT_FLOAT_EQ(layer->squid->levelUpEffect->getScale(), 1.5f);
    EXPECT_EQ(layer->squid->levelUpEffect->getPositionX(), 320.f);

    gm()->partyLvUp(0);
    EXPECT_TRUE(layer->player->levelUpEffect->isVisible()) << "index 0 is the pair";
}

TEST_F(SceneTest, PartyEventsNamingNoFriendAreIgnored) {
    startScene();
    // Valid indices run from 0 to 30, so these are one below, one past the end and far out.
    for (int id : {-1, 31, 1000}) {
        engine::Value value(id);
        engine::EventDispatcher::getInstance().dispatchCustomEvent("pz_event_add_party", &value);
    }
    // Raised with no value at all: the listener must cope with a missing payload.
    engine::EventDispatcher::getInstance().dispatchCustomEvent("pz_event_add_party");
    EXPECT_TRUE(layer->partyList.empty());
    MVPartyData unknown;
    unknown.id = 77;
    // This call goes round the event, so addParty itself has to turn down an id it does not know.
    layer->addParty(unknown, true);
    EXPECT_TRUE(layer->partyList.empty());
}

TEST_F(SceneTest, RowRopesReachTheFarthestFriend) {
    struct Case {
        std::vector<int> hired;
        int row;
        // An exact count of visible segments, or -1 where only "some are shown" is required; knotX
        // is then not read.
        int segments;
        float knotX;
    };
    // Row 0 starts at x 230; the ghost (1) stands at 290, the monkey (6) at 590. Row 3: the cat
    // (12) at 290, the horse (17) at 590.
    const Case cases[] = {
        {{1}, 0, 0, 10.f},  // 60 points: the shortest rope
        {{6}, 0, -1, 0.f},
        {{12, 17}, 3, -1, 0.f},
    };
    for (const Case& c : cases) {
        // The save must be written before the scene starts, since the friends are taken from it.
        hireInSave(c.hired);
        startScene();
        MVRope* rope = nullptr;
        for (MVRope* r : layer->ropeList)
            if (r->row == c.row) rope = r;
        ASSERT_NE(rope, nullptr);
        int shown = 0;
        float lastShownX = 0.f;
        // Segments are stored from left to right, so the last visible one met here is the rope's
        // far end.
        for (const auto& segment : rope->segments) {
            if (!segment->isVisible()) continue;
            ++shown;
            lastShownX = segment->getPositionX();
        }
        // For the ghost the reach is 290 - 230 = 60 points: no segment shows and the knot sits at
        // 10.
        if (c.segments >= 0) {
            EXPECT_EQ(shown, c.segments);
            EXPECT_EQ(rope->endKnot->getPositionX(), c.knotX);
        } else {
            EXPECT_GT(shown, 0);
            const float w = rope->segments[0]->getContentSize().width;
            EXPECT_EQ(rope->endKnot->getPositionX(), lastShownX + w) << "the knot ends the last segment";
        }
        // Each case needs a fresh start: the old scene goes first, then its listeners, then the
        // manager, whose levels would otherwise carry over into the next case.
        director()->reset();
        engine::EventDispatcher::getInstance().removeAllListeners();
        MVGameManager::destroyInstance();
    }
}

TEST_F(SceneTest, RopesFadeFromTheHarvestAndComeBackAtFullOpacity) {
    hireInSave({6});
    startScene();
    MVRope* row0 = layer->ropeList[0];
    // Set by hand in place of a real harvest; the ropes follow this flag alone, and half a second
    // is enough for the fade to end.
    gm()->isSettled = true;
    seconds(0.5f);
    EXPECT_EQ(row0->endKnot->getOpacity(), 0);
    EXPECT_FALSE(row0->stakeSprite->isVisible());
    EXPECT_FALSE(layer->player->stakeSprite->isVisible());
    gm()->isSettled = false;
    frames(1);
    EXPECT_EQ(row0->endKnot->getOpacity(), 255);
    // The fade leaves the pieces at opacity 0, so showing the rope again is not enough: each
    // segment has to be put back to 255 or it would stay unseen.
    for (const auto& segment : row0->segments)
        EXPECT_EQ(segment->getOpacity(), 255);
    EXPECT_TRUE(row0->stakeSprite->isVisible());
    EXPECT_TRUE(layer->player->stakeSprite->isVisible());
}

TEST_F(SceneTest, FriendsHiredDuringTheCheerShowTheCheerPictures) {
    startScene();
    activate(1);
    // Hired while the cheer is already on, so the actor must pick its picture from the skill's
    // state and not wait for a start event.
    gm()->partyLvUp(2);
    ASSERT_EQ(layer->partyList.size(), 1u);
    EXPECT_NE(layer->partyList[0]->charaSprite->getTexture()->getPath().find("chara/attack/cheer/02_00.png"),
              std::string::npos);
    // Changing the state by hand tells nobody, so the end event is raised as well, with the
    // skill's index 1 as its value.
    gm()->skills[1].state = MVSkillData::kReady;
    engine::Value cheer(1);
    engine::EventDispatcher::getInstance().dispatchCustomEvent("pz_event_skill_end", &cheer);
    // The cheer path has "cheer/" in the middle, so this search cannot match the cheer picture by
    // accident.
    EXPECT_NE(layer->partyList[0]->charaSprite->getTexture()->getPath().find("chara/attack/02_00.png"),
              std::string::npos);
}

TEST_F(SceneTest, EveryPullAndRestOfAFriendShowsThePictureOfTheCheerAsItIsThen) {
    hireInSave({3});
    startScene();
    ASSERT_EQ(layer->partyList.size(), 1u);
    MVParty* actor = layer->partyList[0];
    auto showing = [&](const char* path) {
        return actor->charaSprite->getTexture()->getPath().find(path) != std::string::npos;
    };
    // Both changes are covered, off to on and on to off. No end event is raised when the cheer
    // stops, so the actor has to look at the skill's state anew at each pull.
    for (bool cheer : {false, true, false, true}) {
        SCOPED_TRACE(cheer ? "cheer" : "no cheer");
        if (cheer)
            activate(1);
        else
            gm()->skills[1].state = MVSkillData::kReady;
        layer->partyAttackTimer = 100.f;  // only the pulls made here
        actor->attack();
        EXPECT_TRUE(showing(cheer ? "chara/attack/cheer/03_01.png" : "chara/attack/03_01.png"));
        // Long enough for the pull (picture 01) to finish and the friend to be back at rest
        // (picture 00).
        seconds(0.6f);
        EXPECT_TRUE(showing(cheer ? "chara/attack/cheer/03_00.png" : "chara/attack/03_00.png"));
    }
}
