// What each skill shows in the harvest scene while it is active, and that its end takes it away:
// started and ended through the game manager's skill clock, as the HUD and the clock do.
#include <cmath>

#include "AllocationCount.h"
#include "Classes/model/MVGameEvents.h"
#include "Classes/scene/MVSkillEffects.h"
#include "Classes/shell/MVEventNames.h"
#include "SceneTestSupport.h"
#include "engine/nodes/Sprite.h"

namespace {

// The tests share one prepared scene. The save must be in the store before startScene(), because
// the scene starts from it: six skills at level 1 and friend 1 at level 1, so that there is
// someone to dress up for the cheer.
class SkillEffects : public SceneTest {
  protected:
    void SetUp() override {
        SceneTest::SetUp();
        store().setString("ud_mv_user_skill_lv", "1,1,1,1,1,1");
        store().setString("ud_mv_user_party_lv",
                          "1,1,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0");
        store().flush();
        startScene();
        // A vegetable that outlasts every test: no harvest, no walk unless a test asks for one.
        toughVegetable();
    }

    // With 1e12 hit points, ordinary damage cannot bring on a harvest within a test. The values
    // belong to the current vegetable, so a test that lets the pair walk on must call this again
    // for the next one.
    static void toughVegetable() {
        gm()->enemyMaxHp = 1e12;
        gm()->enemyHp = 1e12;
    }
    // The second argument is false for a skill started by the player and true for a free start,
    // which may come during the recovery.
    static void start(int skill) { gm()->startSkill(skill, false); }
    // The activation runs out on the next frame of the skill clock.
    void finish(int skill) {
        // The remaining time is shorter than one frame, so the skill clock itself ends the skill
        // and sends its end event. The assertion returns from this helper alone: a test goes on
        // after it fails.
        gm()->skills[size_t(skill)].time = 1e-4;
        frames(1);
        ASSERT_EQ(gm()->skills[size_t(skill)].state, MVSkillData::kRecovering);
    }

    // The lookup goes by name among the layer's direct children. An effect that has ended is no
    // longer found here, even where its node stays a little longer to animate its way out.
    ss::Player* effectPlayer(const char* name) const { return layer->getChildByName<ss::Player*>(name); }
    static std::string animationOf(const ss::Player* player) {
        return player->getCurrentPackName() + "/" + player->getCurrentAnimationName();
    }
    // An empty path stands for a node that is no sprite or has no texture, so callers can search
    // the result without checking for null first.
    static std::string textureOf(const engine::Node* node) {
        auto* sprite = dynamic_cast<const engine::Sprite*>(node);
        return sprite != nullptr && sprite->getTexture() != nullptr ? sprite->getTexture()->getPath() : "";
    }
    // Layer children showing `picture`, the leaving ones too.
    int childrenShowing(const std::string& picture) const {
        int n = 0;
        // Counting by picture finds the sprites that lost their name when their skill ended and
        // are still moving out.
        for (engine::Node* child : layer->getChildren())
            n += textureOf(child).find(picture) != std::string::npos;
        return n;
    }
    // Particles hang under the particle manager and not under the harvest layer, so effectPlayer()
    // and childrenShowing() do not see them.
    static engine::Node* particle(const char* name) {
        return MVParticleManager::getInstance()->getChildByName(name);
    }
    // The fallback text contains no "/cheer/". A missing friend therefore fails the checks that
    // expect cheer clothes, but would pass those that expect ordinary ones.
    std::string friendPicture() const {
        for (MVParty* actor : layer->partyList)
            if (actor->partyData.id == 1) return textureOf(actor->charaSprite);
        return "<no friend 1>";
    }
};

TEST_F(SkillEffects, EachAnimatedEffectEntersAtItsPlaceLoopsAndLeavesWithItsSkill) {
    // The depths of skills 4 and 5 are relative to the pair: one below it for what stands behind,
    // one above it for what stands in front.
    const int pairZ = layer->player->getLocalZOrder();
    const float ad = 100.f;
    struct Piece {
        const char* name;
        engine::Vec2 at;
        int z;
        const char* entry;
        const char* main;
    };
    struct Case {
        int skill;
        std::vector<Piece> pieces;
    };
    // Skill 3 has the same animation as entry and loop, so its two checks expect the same name.
    // Skill 4 consists of two players at one spot, y = 100 + 510 = 610, with the pair drawn
    // between them.
    const Case cases[] = {
        {3, {{"magical_03", {320.f, 568.f}, 48, "main/anime_1", "main/anime_1"}}},
        {4,
         {{"magical_04_back", {344.f, ad + 510.f}, pairZ - 1, "in_back/anime_1", "main_back/anime_1"},
          {"magical_04_front", {344.f, ad + 510.f}, pairZ + 1, "in_front/anime_1", "main_front/anime_1"}}},
        {5, {{"magical_05", {294.f, ad + 510.f}, pairZ - 1, "in/anime_1", "main/anime_1"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.skill);
        start(c.skill);
        // No frame has run since the start, so place, depth and entry animation must be set within
        // the start event itself.
        for (const Piece& p : c.pieces) {
            ss::Player* player = effectPlayer(p.name);
            ASSERT_NE(player, nullptr) << p.name;
            EXPECT_EQ(player->getPosition(), p.at) << p.name;
            EXPECT_EQ(player->getLocalZOrder(), p.z) << p.name;
            EXPECT_EQ(animationOf(player), p.entry) << p.name;
            EXPECT_TRUE(player->isVisible()) << p.name;
        }
        // Three seconds are enough for each entry animation to end and hand over to the main one.
        seconds(3.f);
        for (const Piece& p : c.pieces) {
            ss::Player* player = effectPlayer(p.name);
            ASSERT_NE(player, nullptr) << p.name;
            EXPECT_EQ(animationOf(player), p.main) << p.name;
            EXPECT_TRUE(player->isPlaying()) << p.name;
            EXPECT_EQ(player->getLoop(), 0) << p.name << " loops until the skill ends";
        }
        // The one frame inside finish() is all the time the players get: by then the layer must no
        // longer know their names.
        finish(c.skill);
        for (const Piece& p : c.pieces)
            EXPECT_EQ(layer->getChildByName(p.name), nullptr) << p.name;
    }
}

// This effect is a permanent part of the pair's own node. Starting and ending the skill shows and
// hides it, so the test looks at visibility and not at whether a node exists.
TEST_F(SkillEffects, TheAwakeningShinesOverThePairWhileItLasts) {
    start(0);
    frames(1);
    EXPECT_TRUE(layer->player->magicalEffect->isVisible());
    EXPECT_TRUE(layer->player->magicalEffect->isPlaying());
    finish(0);
    EXPECT_FALSE(layer->player->magicalEffect->isVisible());
}

TEST_F(SkillEffects, TheCheerDimsTheFieldSendsItsGuestThenTheCrowdAndDressesTheFriends) {
    // Checks the ordinary clothes first, so that the change to the cheer picture below is known to
    // come from the skill.
    ASSERT_EQ(friendPicture().find("/cheer/"), std::string::npos) << friendPicture();
    start(1);
    auto* backdrop = layer->getChildByName<engine::Sprite*>(MVSkillEffects::kCheerBackdrop);
    auto* guest = layer->getChildByName<engine::Sprite*>(MVSkillEffects::kCheerGuest);
    ASSERT_NE(backdrop, nullptr);
    ASSERT_NE(guest, nullptr);
    EXPECT_EQ(backdrop->getLocalZOrder(), -8);
    EXPECT_EQ(backdrop->getContentSize(), engine::Size(640.f, 1136.f));
    EXPECT_EQ(backdrop->getColor(), engine::Color3B(59, 13, 95));
    // The backdrop starts fully transparent and fades in; eight frames later it has reached its
    // final opacity of 130.
    EXPECT_EQ(backdrop->getOpacity(), 0);
    EXPECT_EQ(guest->getLocalZOrder(), 48);
    EXPECT_NE(textureOf(guest).find("effect/skill/02/magical_02_guest.png"), std::string::npos);
    const float guestHeight = guest->getContentSize().height;
    // The guest starts exactly its own height below its resting place at (0, 0) and slides up from
    // there.
    EXPECT_EQ(guest->getPosition(), engine::Vec2(0.f, -guestHeight));
    EXPECT_EQ(particle("skill_cheer"), nullptr) << "the crowd waits for the guest";
    EXPECT_NE(friendPicture().find("/cheer/"), std::string::npos) << friendPicture();

    // Eight frames cover the guest's whole way up. On arrival it is hidden and the crowd particle
    // takes over, which is why both are checked after the same wait.
    frames(8);
    EXPECT_EQ(backdrop->getOpacity(), 130);
    EXPECT_EQ(guest->getPosition(), engine::Vec2(0.f, 0.f));
    EXPECT_FALSE(guest->isVisible());
    EXPECT_NE(particle("skill_cheer"), nullptr);

    finish(1);
    EXPECT_EQ(particle("skill_cheer"), nullptr);
    // Both names are free at once, although the sprites are still leaving. A new cheer can then
    // use the names without finding the old nodes.
    EXPECT_EQ(layer->getChildByName(MVSkillEffects::kCheerBackdrop), nullptr);
    EXPECT_EQ(layer->getChildByName(MVSkillEffects::kCheerGuest), nullptr);
    // The pointer may still be used here because the guest remains a child of the layer until its
    // way down is over.
    EXPECT_TRUE(guest->isVisible()) << "the guest waves goodbye on its way down";
    EXPECT_EQ(friendPicture().find("/cheer/"), std::string::npos) << friendPicture();
    seconds(0.3f);
    EXPECT_EQ(childrenShowing("magical_02_guest.png"), 0);
    // The backdrop can no longer be found by name, so its colour identifies it among the remaining
    // children.
    for (engine::Node* child : layer->getChildren())
        EXPECT_NE(child->getColor(), engine::Color3B(59, 13, 95)) << "the backdrop is gone";
}

TEST_F(SkillEffects, AFriendHiredDuringTheCheerJoinsInCheerClothesAndChangesBackWithTheOthers) {
    start(1);
    frames(8);
    // Friend 6 has level 0 in the save, so this level-up hires it while the cheer is running.
    gm()->partyLvUp(6);
    auto pictureOf = [this](int id) {
        for (MVParty* actor : layer->partyList)
            if (actor->partyData.id == id) return textureOf(actor->charaSprite);
        return std::string("<no friend>");
    };
    // This check also proves that friend 6 is in the scene, since the fallback text would fail it.
    // The opposite checks after the end rely on that.
    EXPECT_NE(pictureOf(6).find("/cheer/"), std::string::npos) << pictureOf(6);
    finish(1);
    EXPECT_EQ(pictureOf(6).find("/cheer/"), std::string::npos) << pictureOf(6);
    EXPECT_EQ(pictureOf(1).find("/cheer/"), std::string::npos) << pictureOf(1);
}

TEST_F(SkillEffects, ACheerEndedBeforeItsGuestArrivesLeavesNoCrowdBehind) {
    start(1);
    // Two frames and the one in finish() end the skill while the guest is still on its way. The
    // arrival step must not run afterwards, and the following second would show a crowd that came
    // too late.
    frames(2);
    finish(1);
    seconds(1.f);
    EXPECT_EQ(particle("skill_cheer"), nullptr);
    EXPECT_EQ(childrenShowing("magical_02_guest.png"), 0);
}

TEST_F(SkillEffects, TheRainHitsThirtyPercentOfTheMaximumAtOnceAndBringsItsFog) {
    struct Case {
        double hp;
        double expected;
    };
    // 0.3 in single precision takes a hair more than 30 of 100.
    const double hit = double(0.3f) * 100.0;
    // The hit is about 30.0000012, taken from the maximum and not from what is left: 100 leaves
    // about 69.9999988 and 31 leaves about 0.9999988. With 10 left the result stops at 0 and does
    // not turn negative.
    for (const Case c : {Case{100.0, 100.0 - hit}, Case{31.0, 31.0 - hit}, Case{10.0, 0.0}}) {
        SCOPED_TRACE(c.hp);
        gm()->enemyMaxHp = 100.0;
        gm()->enemyHp = c.hp;
        start(2);
        EXPECT_DOUBLE_EQ(gm()->enemyHp, c.expected);
        // This must come before the next frame, because the case with 10 points stands at zero and
        // would be harvested then.
        gm()->enemyHp = 1e12;  // no harvest while the fog is looked at
        gm()->enemyMaxHp = 1e12;
        engine::Sprite* fog = layer->fogSprite;
        ASSERT_NE(fog, nullptr);
        EXPECT_EQ(fog->getParent(), layer);
        EXPECT_EQ(fog->getLocalZOrder(), -8);
        EXPECT_NE(textureOf(fog).find("effect/skill/01/fog.png"), std::string::npos);
        EXPECT_EQ(fog->getPosition(), engine::Vec2(0.f, 1136.f));
        EXPECT_NE(particle("skill_rain"), nullptr);
        seconds(0.25f);
        // The fog starts with its position at the top edge, 1136, and comes down by its own
        // height.
        EXPECT_EQ(fog->getPosition(), engine::Vec2(0.f, 1136.f - fog->getContentSize().height));

        finish(2);
        // The layer drops its pointer when the skill ends, while the sprite itself is still moving
        // out; the count by picture below waits for that sprite.
        EXPECT_EQ(layer->fogSprite, nullptr) << "forgotten at once";
        seconds(0.25f);
        EXPECT_EQ(childrenShowing("effect/skill/01/fog.png"), 0);
        // finish() leaves the skill recovering, so the wait is cleared before the next case starts
        // it again.
        gm()->resetSkillWait(2);
    }
}

TEST_F(SkillEffects, TheRainHarvestsAVegetableItBringsToZero) {
    gm()->enemyMaxHp = 100.0;
    gm()->enemyHp = 10.0;
    const unsigned stage = gm()->stageNum();
    start(2);
    EXPECT_EQ(gm()->enemyHp, 0.0);
    // The skill only lowers the hit points. The harvest follows in the frames after it, when the
    // empty vegetable is noticed and the stage moves up by one.
    frames(2);
    EXPECT_TRUE(gm()->isSettled);
    EXPECT_EQ(gm()->stageNum(), stage + 1);
}

TEST_F(SkillEffects, ARainStartedWhileTheLastFogDriftsAwayGetsAFogOfItsOwn) {
    start(2);
    seconds(0.5f);
    engine::Sprite* first = layer->fogSprite;
    finish(2);
    // With the frame in finish() the first fog has been leaving for four frames, so it is still in
    // the layer when the second rain starts.
    frames(3);
    gm()->startSkill(2, true);  // a treasure's free rain during the recovery
    ASSERT_NE(layer->fogSprite, nullptr);
    // Comparing the addresses is meaningful because the first fog is still alive, as the count of
    // two confirms, so its memory cannot have been reused.
    EXPECT_NE(layer->fogSprite, first);
    EXPECT_EQ(childrenShowing("effect/skill/01/fog.png"), 2);
    seconds(0.5f);
    EXPECT_EQ(childrenShowing("effect/skill/01/fog.png"), 1);
    EXPECT_EQ(layer->fogSprite->getPositionY(), 1136.f - layer->fogSprite->getContentSize().height);
    // The first fog's departure must take away neither the new fog nor the rain particle that now
    // belongs to the second start.
    EXPECT_NE(particle("skill_rain"), nullptr);
}

TEST_F(SkillEffects, EndsWithoutTheirEffectAndIndicesWithoutASkillChangeNothing) {
    const size_t children = layer->getChildrenCount();
    // Skills 0 to 5 exist but none is active here; -1, 6 and 99 lie outside the range. Neither
    // kind may touch a node.
    for (int skill : {-1, 0, 1, 2, 3, 4, 5, 6, 99})
        MVGameEvents::dispatchInt(MVEvent::kSkillEnd, skill);
    // The plain event carries no skill number at all, and the listener has to cope with that too.
    engine::EventDispatcher::getInstance().dispatchCustomEvent(MVEvent::kSkillEnd);
    for (int skill : {-1, 6, 99})
        MVGameEvents::dispatchInt(MVEvent::kSkillOn, skill);
    engine::EventDispatcher::getInstance().dispatchCustomEvent(MVEvent::kSkillOn);
    frames(30);
    EXPECT_EQ(layer->getChildrenCount(), children);
    EXPECT_EQ(layer->fogSprite, nullptr);
    EXPECT_EQ(gm()->enemyHp, 1e12);
}

TEST_F(SkillEffects, TheAlterEgosStepOutOfEachWalkAndBackInAfterIt) {
    start(4);
    seconds(3.f);
    ss::Player* back = effectPlayer(MVSkillEffects::kAlterEgoBack);
    ss::Player* front = effectPlayer(MVSkillEffects::kAlterEgoFront);
    ASSERT_NE(back, nullptr);
    ASSERT_NE(front, nullptr);

    // The walk lasts one second, and the players are hidden at its start without waiting for a
    // frame.
    layer->startRun(1.f);
    EXPECT_FALSE(back->isVisible());
    EXPECT_FALSE(front->isVisible());
    seconds(1.1f);
    ASSERT_FALSE(layer->isRunning);
    // With ordinary hit points the new vegetable could be harvested during the next three seconds,
    // and the walk after it would hide the alter egos again.
    toughVegetable();  // the walk popped the next vegetable
    EXPECT_TRUE(back->isVisible());
    EXPECT_TRUE(front->isVisible());
    // After a walk the entry animation plays again before the loop, just as at the start of the
    // skill.
    EXPECT_EQ(animationOf(back), "in_back/anime_1");
    EXPECT_EQ(animationOf(front), "in_front/anime_1");
    seconds(3.f);
    EXPECT_EQ(animationOf(back), "main_back/anime_1");
    EXPECT_EQ(animationOf(front), "main_front/anime_1");
}

TEST_F(SkillEffects, AlterEgosCalledDuringAWalkWaitForItsEnd) {
    layer->startRun(1.f);
    start(4);
    // The players are created at once even during the walk and merely kept hidden; its end then
    // shows them.
    ASSERT_NE(effectPlayer(MVSkillEffects::kAlterEgoBack), nullptr);
    EXPECT_FALSE(effectPlayer(MVSkillEffects::kAlterEgoBack)->isVisible());
    EXPECT_FALSE(effectPlayer(MVSkillEffects::kAlterEgoFront)->isVisible());
    seconds(1.1f);
    EXPECT_TRUE(effectPlayer(MVSkillEffects::kAlterEgoBack)->isVisible());
    EXPECT_TRUE(effectPlayer(MVSkillEffects::kAlterEgoFront)->isVisible());
}

TEST_F(SkillEffects, EveryEffectRunningAtOnceAllocatesNothingPerFrame) {
    // Lets the work of the scene's start settle, so that the baseline measures an ordinary stretch
    // of frames.
    frames(30);
    long before = allocationCount();
    frames(60);
    const long idle = allocationCount() - before;

    // Straight through the events: the effects alone, without the skills' own work in the model.
    for (int skill = 0; skill < 6; ++skill)
        MVGameEvents::dispatchInt(MVEvent::kSkillOn, skill);
    seconds(3.f);  // entries over, every effect in its loop
    for (const char* name : {MVSkillEffects::kBubble, MVSkillEffects::kAlterEgoBack,
                             MVSkillEffects::kAlterEgoFront, MVSkillEffects::kCritical})
        ASSERT_NE(effectPlayer(name), nullptr) << name;
    ASSERT_NE(layer->fogSprite, nullptr);
    // Counting starts only after the entries, so the allocations for creating the effects are left
    // out. Both measurements run 60 frames, which makes their difference the effects' share.
    before = allocationCount();
    frames(60);
    // The idle scene allocates a little on its own; an effect allocating every frame would add at
    // least one per frame on top.
    EXPECT_LT(allocationCount() - before - idle, 60) << "idle: " << idle;
}

}  // namespace
