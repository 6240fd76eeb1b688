// Saved keys and their exact formats.
#include <gtest/gtest.h>

#include <msgpack.hpp>

#include "Classes/model/MVLotAlbum.h"
#include "Classes/model/MVMsgPackUtil.h"
#include "Classes/model/MVSaveFormat.h"
#include "ModelTestSupport.h"

namespace {

// Pins the text and MessagePack forms of the saved keys, and what loading makes of short, damaged
// or absent ones. Tests of the manager's own keys plant a value, flush it and call restart(),
// because the manager reads them when it is next created. Album and flag-list tests need no
// restart to see planted bytes, since those loaders go to the store on each call. Damaged input
// must end in a usable default of full length.
class SaveFormat : public ModelTest {};

TEST_F(SaveFormat, FirstStartWritesTheStartingKeys) {
    // The first call creates the manager, and that writes the two level lists checked next.
    gm();
    EXPECT_EQ(store().getString("ud_mv_user_party_lv", ""),
              "1,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0");
    EXPECT_EQ(store().getString("ud_mv_user_skill_lv", ""), "0,0,0,0,0,0");
    EXPECT_FALSE(store().has("ud_mv_coin_count"));
    EXPECT_EQ(gm()->playerLv, 1);
    EXPECT_DOUBLE_EQ(gm()->playerAtk, 10);
    EXPECT_EQ(gm()->criticalRate, 1);
    EXPECT_EQ(gm()->stageNum(), 0u);
    EXPECT_FALSE(gm()->isTrainingMode);
    EXPECT_TRUE(gm()->openedEnemies.empty());
    EXPECT_EQ(gm()->skillCount, 6);
    EXPECT_EQ(gm()->partyCount, 31);
    EXPECT_DOUBLE_EQ(gm()->partyAtkTotal, 0);
    for (const auto& skill : gm()->skills) {
        EXPECT_EQ(skill.level, 0);
        EXPECT_EQ(skill.state, MVSkillData::kReady);
    }
    // Nothing is written to a key the player has not reached yet.
    EXPECT_FALSE(store().has("ud_mv_last_time"));
    EXPECT_FALSE(store().has("ud_mv_skill_wait_time"));
}

TEST_F(SaveFormat, BothIntegerListFormsReadTheSame) {
    // Spaces are ignored and empty pieces are dropped, not read as zeros: the last form still
    // gives three numbers.
    const char* forms[] = {"3,0,7", "3,0,7,", " 3, 0 ,7 ", ",,3,0,,7,"};
    for (const char* form : forms) {
        EXPECT_EQ(MVSaveFormat::splitIntegers(form), (std::vector<int>{3, 0, 7})) << form;
    }
    EXPECT_TRUE(MVSaveFormat::splitIntegers("").empty());
    EXPECT_EQ(MVSaveFormat::joinIntegers({3, 0, 7}), "3,0,7");
    EXPECT_EQ(MVSaveFormat::joinIntegersWithTrailingComma({3, 0, 7}), "3,0,7,");
    EXPECT_EQ(MVSaveFormat::joinIntegers({}), "");
}

TEST_F(SaveFormat, PartyLevelsReadBackInEitherForm) {
    gm()->partyLvUp(2);
    const std::string written = store().getString("ud_mv_user_party_lv", "");
    // A level-up writes a trailing comma where the first start wrote none, so loading has to
    // accept both.
    EXPECT_EQ(written, "1,0,1,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,");
    restart();
    // The trailing comma must not add a 32nd entry.
    EXPECT_EQ(gm()->partyLevels.size(), 31u);
    EXPECT_EQ(gm()->partyLevels[2], 1);
    EXPECT_EQ(gm()->getPartyData(2).level, 1);
}

TEST_F(SaveFormat, ShortOrMalformedLevelListsReadMissingAsZero) {
    // Unlike an empty piece, the unreadable "x" keeps its place as 0. Otherwise the 2 would move
    // from index 2 to index 1 and give its level to another friend.
    store().setString("ud_mv_user_party_lv", "5,x,2");
    store().setString("ud_mv_user_skill_lv", "1");
    store().setString("ud_mv_skill_wait_time", "abc");
    store().flush();
    restart();
    ASSERT_EQ(gm()->partyLevels.size(), 31u);
    EXPECT_EQ(gm()->partyLevels[0], 5);
    EXPECT_EQ(gm()->partyLevels[1], 0);
    EXPECT_EQ(gm()->partyLevels[2], 2);
    EXPECT_EQ(gm()->partyLevels[30], 0);
    ASSERT_EQ(gm()->skills.size(), 6u);
    EXPECT_EQ(gm()->skills[0].level, 1);
    EXPECT_EQ(gm()->skills[5].level, 0);
    gm()->partyLvUp(30);  // writes the full list again
    EXPECT_EQ(MVSaveFormat::splitIntegers(store().getString("ud_mv_user_party_lv", "")).size(), 31u);
}

TEST_F(SaveFormat, DamagedNumbersFallBackToSafeValues) {
    store().setInt("ud_mv_user_lv", 0);
    store().setInt("ud_mv_stage_num", -7);
    // Each level is held between 0 and 5 and the list is filled up to six: 9 becomes 5, -2 becomes
    // 0, 3 stays, and three zeros follow.
    store().setString("ud_mv_wait_time_scale", "9,-2,3");
    store().flush();
    restart();
    EXPECT_EQ(gm()->playerLv, 1);
    EXPECT_EQ(gm()->stageNum(), 0u);
    EXPECT_EQ(gm()->waitCutLevels, (std::vector<int>{5, 0, 3, 0, 0, 0}));
}

TEST_F(SaveFormat, MetVegetablesKeepTheirFirstOrder) {
    gm()->openEnemy(5);
    gm()->openEnemy(0);
    // Meeting 5 again neither adds a second entry nor moves the first.
    gm()->openEnemy(5);
    gm()->openEnemy(36);
    EXPECT_EQ(store().getString("ud_mv_enemy_open_list", ""), "5,0,36");
    EXPECT_FALSE(gm()->isEnemyNew(0));
    EXPECT_TRUE(gm()->isEnemyNew(1));
    restart();
    EXPECT_EQ(gm()->openedEnemies, (std::vector<int>{5, 0, 36}));
    // With false the list holds only the met ones, in the order they were met and not by id. With
    // true it holds all 55.
    auto met = gm()->getEnemyList(false);
    ASSERT_EQ(met.size(), 3u);
    EXPECT_EQ(met[0].id, 5);
    EXPECT_EQ(met[2].id, 36);
    EXPECT_EQ(gm()->getEnemyList(true).size(), 55u);
}

// Makes the 24 bytes of one untouched album entry: four header bytes and 20 flags. The vector is
// filled with 0xc2, MessagePack's `false`, and the headers then overwrite the first four. Twenty
// elements exceed the 15 that a one-byte array header can count, so the inner array needs 0xdc and
// a big-endian length, 0x0014.
engine::Bytes emptyEntry() {
    // A one-element array holding an array16 of 20 `false`s.
    engine::Bytes entry(24, 0xc2);
    entry[0] = 0x91;
    entry[1] = 0xdc;
    entry[2] = 0x00;
    entry[3] = 0x14;
    return entry;
}

TEST_F(SaveFormat, EmptyAlbumPacksToTheExactBytes) {
    // An array of three lists, the first with five entries. The lists follow in the order styles,
    // friends, enemies, and changing that order would make existing saves unreadable as they were
    // meant.
    engine::Bytes expected = {0x93, 0x95};
    for (int i = 0; i < 5; ++i) {
        auto entry = emptyEntry();
        expected.insert(expected.end(), entry.begin(), entry.end());
    }
    // Thirty entries no longer fit a one-byte header, so this list and the next carry a 16-bit
    // count: 0x001e is 30 and 0x0037 is 55.
    expected.insert(expected.end(), {0xdc, 0x00, 0x1e});
    for (int i = 0; i < 30; ++i) {
        auto entry = emptyEntry();
        expected.insert(expected.end(), entry.begin(), entry.end());
    }
    expected.insert(expected.end(), {0xdc, 0x00, 0x37});
    for (int i = 0; i < 55; ++i) {
        auto entry = emptyEntry();
        expected.insert(expected.end(), entry.begin(), entry.end());
    }
    // 2 + 5 * 24 = 122, then 3 + 30 * 24 brings 845, and 3 + 55 * 24 brings 2168.
    ASSERT_EQ(expected.size(), 2168u);
    EXPECT_EQ(MVLotAlbum().toData(), expected);
}

TEST_F(SaveFormat, AlbumRoundTripsThroughTheStore) {
    MVLotAlbum album;
    // The last friend and its last flag, the upper corner of that list. setFlag returns false only
    // for a list, entry or flag out of range, so repeating a flag still returns true.
    EXPECT_TRUE(album.setFlag(MVLotAlbum::kFriends, 29, 19));
    EXPECT_TRUE(album.setFlag(MVLotAlbum::kStyles, 0, 3));
    EXPECT_TRUE(album.setFlag(MVLotAlbum::kStyles, 0, 3));  // drawing it again changes nothing
    EXPECT_FALSE(album.setFlag(MVLotAlbum::kEnemies, 55, 0));
    EXPECT_FALSE(album.setFlag(MVLotAlbum::kEnemies, 0, 20));
    EXPECT_FALSE(album.setFlag(3, 0, 0));
    album.save();
    const auto bytes = store().getData("ud_mv_lot_album");
    EXPECT_EQ(bytes.size(), 2168u);  // true and false are one byte each

    restart();
    MVLotAlbum loaded = MVLotAlbum::load();
    EXPECT_TRUE(loaded.getFlag(MVLotAlbum::kFriends, 29, 19));
    EXPECT_TRUE(loaded.getFlag(MVLotAlbum::kStyles, 0, 3));
    // The pair is the number of flags set and the number there are: 5 entries of 20 flags make
    // 100. The style flag set twice counts once.
    EXPECT_EQ(loaded.calcOpenCount(MVLotAlbum::kStyles), std::make_pair(1, 100));
    EXPECT_EQ(loaded.calcOpenCount(MVLotAlbum::kFriends), std::make_pair(1, 600));
    EXPECT_EQ(loaded.calcOpenCount(MVLotAlbum::kEnemies), std::make_pair(0, 1100));
}

TEST_F(SaveFormat, DamagedAlbumFallsBackToANewOne) {
    // The last two inputs announce far more elements than they hold, so a loader must not reserve
    // space on the word of a header.
    const engine::Bytes damaged[] = {
        {0x93, 0x95, 0x91},                                // cut short
        {0xc1},                                            // never used by MessagePack
        {0x93, 0x01, 0x02, 0x03},                          // lists that are numbers
        {0xa3, 'a', 'b', 'c'},                             // a string
        {0xdd, 0xff, 0xff, 0xff, 0xff},                    // a header claiming four billion lists
        {0x93, 0x95, 0x91, 0xdd, 0x7f, 0xff, 0xff, 0xff},  // an entry claiming two billion flags
    };
    for (const auto& bytes : damaged) {
        store().setData("ud_mv_lot_album", bytes);
        MVLotAlbum album = MVLotAlbum::load();
        // Comparing the packed bytes covers every flag and list length at once, so nothing read
        // before the damage may remain.
        EXPECT_EQ(album.toData(), MVLotAlbum().toData());
    }
}

TEST_F(SaveFormat, ShortStoredAlbumListsAreExtended) {
    // One style entry with three flags, the other lists absent.
    msgpack::sbuffer buffer;
    msgpack::packer<msgpack::sbuffer> packer(buffer);
    // pack_array writes only a header, so the calls nest: the album, its style list, one entry,
    // and that entry's three flags.
    packer.pack_array(1);
    packer.pack_array(1);
    packer.pack_array(1);
    packer.pack_array(3);
    packer.pack_true();
    packer.pack_false();
    packer.pack_true();
    const auto* raw = reinterpret_cast<const uint8_t*>(buffer.data());
    store().setData("ud_mv_lot_album", engine::Bytes(raw, raw + buffer.size()));
    MVLotAlbum album = MVLotAlbum::load();
    // Two of the three stored flags are true, and the total is already that of the full list, not
    // 3.
    EXPECT_EQ(album.calcOpenCount(MVLotAlbum::kStyles), std::make_pair(2, 100));
    // The last positions of two lists that were short or absent accept a flag, which shows that
    // they were extended to full size.
    EXPECT_TRUE(album.setFlag(MVLotAlbum::kStyles, 4, 19));
    EXPECT_TRUE(album.setFlag(MVLotAlbum::kEnemies, 54, 19));
}

TEST_F(SaveFormat, FlagListsUseTheShortestArrayHeader) {
    EXPECT_EQ(MVMsgPackUtil::toData(std::vector<bool>{}), engine::Bytes{0x90});
    EXPECT_EQ(MVMsgPackUtil::toData(std::vector<bool>{true, false}), (engine::Bytes{0x92, 0xc3, 0xc2}));
    // Fifteen is the most a one-byte header can count: 0x90 + 15 = 0x9f, then 15 flags, 16 bytes
    // in all.
    auto fifteen = MVMsgPackUtil::toData(std::vector<bool>(15, false));
    EXPECT_EQ(fifteen[0], 0x9f);
    EXPECT_EQ(fifteen.size(), 16u);
    auto flags55 = MVMsgPackUtil::toData(std::vector<bool>(55, true));
    // Three header bytes and 55 flags.
    EXPECT_EQ(flags55.size(), 58u);
    EXPECT_EQ((engine::Bytes{flags55[0], flags55[1], flags55[2], flags55[3]}),
              (engine::Bytes{0xdc, 0x00, 0x37, 0xc3}));
    // 70000 is above 65535, the limit of a 16-bit count, so the header takes the 32-bit form:
    // 0x00011170.
    auto big = MVMsgPackUtil::toData(std::vector<bool>(70000, false));
    EXPECT_EQ((engine::Bytes{big[0], big[1], big[2], big[3], big[4]}),
              (engine::Bytes{0xdd, 0x00, 0x01, 0x11, 0x70}));
}

TEST_F(SaveFormat, FlagListsAreCreatedWhenAbsentOrDamaged) {
    auto flags = MVMsgPackUtil::loadFlags("ud_mv_enemy_popup_show_list", 55);
    EXPECT_EQ(flags, std::vector<bool>(55, false));
    // Loading an absent key also stores the new list.
    EXPECT_EQ(store().getData("ud_mv_enemy_popup_show_list").size(), 58u);
    flags[7] = true;
    MVMsgPackUtil::saveFlags("ud_mv_enemy_popup_show_list", flags);
    EXPECT_TRUE(MVMsgPackUtil::loadFlags("ud_mv_enemy_popup_show_list", 55)[7]);

    // The first announces two elements and holds one, which is a number. The second has a huge
    // count and nothing after it.
    for (const engine::Bytes& damaged :
         {engine::Bytes{0x92, 0x01}, engine::Bytes{0xdd, 0xff, 0xff, 0xff, 0xff}}) {
        store().setData("ud_mv_enemy_popup_show_list", damaged);
        EXPECT_EQ(MVMsgPackUtil::loadFlags("ud_mv_enemy_popup_show_list", 55), std::vector<bool>(55, false));
        EXPECT_EQ(store().getData("ud_mv_enemy_popup_show_list").size(), 58u);  // the new list is stored
    }
}

TEST_F(SaveFormat, TutorialFlagsArePaddedToEighteen) {
    store().setString("ud_mv_tutorial_now_index", "1,1,1");
    store().flush();
    restart();
    auto* tutorial = MVTutorialManager::getInstance();
    ASSERT_EQ(tutorial->readFlags.size(), 18u);
    EXPECT_TRUE(tutorial->isRead(2));
    EXPECT_FALSE(tutorial->isRead(3));
    EXPECT_FALSE(tutorial->isRead(17));
    // Indices outside 0 to 17 read as unread and do not reach into the list.
    EXPECT_FALSE(tutorial->isRead(-1));
    EXPECT_FALSE(tutorial->isRead(18));
    // The padded list is written back on loading, before any step is read.
    EXPECT_EQ(store().getString("ud_mv_tutorial_now_index", ""), "1,1,1,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0");
    tutorial->read(13);
    // Only the tutorial manager is dropped, so the new one must find step 13 in the store, where
    // read() put it.
    MVTutorialManager::destroyInstance();
    EXPECT_TRUE(MVTutorialManager::getInstance()->isRead(13));
}

}  // namespace
