#pragma once
// The owner of every number of the game: balances, the pair and friends, skills, the stage and its
// vegetable, the boss timer and the pause reasons. Every change is written to the store at once.
#include <cstdint>
#include <string>
#include <vector>

#include "Classes/model/MVEnemyData.h"
#include "Classes/model/MVGoldShopData.h"
#include "Classes/model/MVMapData.h"
#include "Classes/model/MVPartyData.h"
#include "Classes/model/MVShopData.h"
#include "Classes/model/MVSkillData.h"

class MVGameManager {
  public:
    static MVGameManager* getInstance();
    // Drops the instance; the next getInstance() loads everything afresh from the store (tests and
    // the scenario runner use it to simulate a restart).
    static void destroyInstance();
    // The instance if there is one, without making it; and which one it is (a restart makes a new
    // one), for holders that may outlive it.
    static MVGameManager* existingInstance();
    uint64_t serial() const { return serial_; }

    virtual ~MVGameManager() = default;

    bool init();
    bool isNowPause() const;
    // Each game-freezing popup holds the popup pause while it is up; it lifts when the last hold
    // is released. A release without a hold changes nothing.
    void holdPopupPause();
    void releasePopupPause();

    // --- stage (MVGameManagerStage.cpp)
    unsigned stageNum() const { return stage; }
    void stageNum(unsigned n);
    int mapNum() const { return map; }
    int stageIndex() const { return index; }
    static int getStageVolume(int field);
    int getStageVolume() const;
    void initStageData();
    void addStage();
    // The vegetable of a stage outside training was harvested: the next stage, saved with
    // training off ("ud_mv_stage_num", "ud_mv_training_mode").
    void passStage();
    // The music for the present situation: the boss music in a boss fight (not in training), the
    // field's music otherwise.
    std::string musicTrack() const;
    // `newVegetable` false: the same stage loaded again while the harvest layer is built, which is
    // no vegetable of training.
    void loadStageData(bool newVegetable = true);
    void next();
    void retireBoss();
    void retryBoss();
    void continueBoss();
    void update(float dt);

    // --- balances (MVGameManager.cpp)
    void attack(double damage);
    void setNowCoin(double value);
    bool addGold(double delta);

    // --- formulas (MVGameManagerFormulas.cpp)
    static double getPlayerLvUpCost(int lv);
    static double getPartyLvUpCost(double base, int lv);
    static double getPlayerAtk(int lv);
    static double getPartyAtk(double base, int lv);
    static double getEnemyHp(int s);
    static double getEnemyAverageEen(int s);
    static double getEnemyEen(int s, bool boss);
    static double getSkillLvUpCost(double base, int lv);
    static double getSkillPower(int i, int lv = 0);
    static double getBossHpRate();
    static double getBigBossHpRate();
    double getBackgroundCoin(double seconds) const;
    static double getBackgroundCoinAt(int s, double seconds);  // at stage `s`
    void setPlayerLv();

    // --- vegetables and fields (MVGameManagerEnemies.cpp)
    void initEnemyData();
    bool isEnemyNew(int id) const;
    void openEnemy(int id);
    MVEnemyData getEnemyData(int id) const;
    std::vector<MVEnemyData> getEnemyList(bool all) const;
    MVMapData getMapData(int field) const;
    std::vector<MVMapData> getMapList() const;
    bool isBossEnemy(int id) const;
    // The vegetable the current stage shows: the field's boss or big boss, or a random ordinary one.
    int chooseEnemyId() const;

    // --- party and styles (MVGameManagerParty.cpp)
    void initPartyData();
    MVPartyData getPartyData(int i) const;
    std::vector<MVPartyData> getPartyList(bool all) const;
    void reloadParty();
    void partyLvUp(int i);
    int getUnlockedPlayerVisualLv() const;
    int getPlayerVisualLv() const;
    void setPlayerVisualLv(int style);
    int getPartyZPos(int n, bool rope) const;

    // --- skills (MVGameManagerSkills.cpp)
    void initSkillData();
    MVSkillData getSkillData(int i) const;
    std::vector<MVSkillData> getSkillList() const;
    bool isUseSkill(int i) const;
    void skillLvUp(int i);
    void startSkill(int i, bool free);
    void resetSkillWait(int i);
    void setSkillRecoveryDuration(float seconds, bool atLaunch);
    void saveSkillTime();

    // --- clocks and offline earnings (MVGameManagerClock.cpp)
    int64_t getLastTime() const;
    void saveLastTime();
    // saveLastTime and saveSkillTime in one flush: what the game saves when it leaves.
    void saveLastAndSkillTime();
    void calcBackgroundGetCoin(bool atLaunch);
    bool checkLotScene();
    // Called every frame while the game runs in front: the stamp (and the skills' saved waits)
    // follow the clock, so a killed game pays from the moment of the kill.
    void followClock();

    // --- seed-shop upgrades (MVGameManagerShop.cpp)
    std::vector<MVGoldShopData> getGoldShopList() const;
    MVGoldShopData getGoldShopData(int i) const;
    double getGoldShopValue(int type, int n) const;
    int getGoldShopValueInteger(int type, int n) const;
    bool isGoldShopMax(int type, int target) const;
    int getCoinScaleLevel() const;  // the saved acorn-gain level

    // Public state, read directly by every subsystem; changed only through the operations above.
    bool transitionPause = false;
    bool popupPause = false;
    bool tutorialPause = false;
    bool adPause = false;
    bool dialogPause = false;
    int playerLv = 0;
    double playerAtk = 0.0;
    double gold = 0.0;
    bool bonusCharaShown = false;
    int criticalRate = 0;
    int skillCount = 0;
    double cloneTimer = 0.0;
    std::vector<MVSkillData> skills;
    std::vector<int> waitCutLevels;
    std::vector<MVPartyData> partyList;
    std::vector<int> partyLevels;
    int partyCount = 0;
    double partyAtkTotal = 0.0;
    double enemyMaxHp = 0.0;
    double enemyHp = 0.0;
    bool isBossStage = false;
    bool isSettled = false;
    double bossTimeLeft = 0.0;
    double bossTimeLimit = 0.0;
    bool isTrainingMode = false;
    int trainingCount = 0;
    std::vector<int> openedEnemies;
    std::vector<MVShopData> shopItems;
    bool isDebugMode = false;
    unsigned int stage = 0;
    int map = 0;
    int index = 0;
    double coin = 0.0;

  private:
    MVGameManager() = default;
    void loadFromStore();
    // A save that could not be read at launch has just been read: take its values, with what this
    // session earned or bought added on top (MVGameManagerReload.cpp).
    void reloadFromFile();
    // What the launch read while the save was unread: the session's gains are counted from it.
    struct LaunchState {
        double coin = 0.0;
        double gold = 0.0;
        int playerLv = 1;
        std::vector<int> partyLevels;
        std::vector<int> skillLevels;
        std::vector<int> waitCutLevels;
        int coinScale = 0;
        int64_t time = 0;  // the wall clock at launch: the time away before it went unpaid
    };
    LaunchState launch_;
    bool loading_ = false;
    bool readWhileLoading_ = false;
    // Set when the game leaves: the stamp stays at the departure until the return is paid.
    bool clockHeld_ = false;
    int64_t lastStamped_ = -1;
    // The paid-up-to time last written with the stamp; −1 once something else wrote them.
    int64_t paidWritten_ = -1;
    // What a late-read save was owed for its time away, until its welcome-back popup is requested or
    // a return's payout offers it with the rest of the kept amount.
    double mergedOffer_ = 0.0;
    uint64_t serial_ = 0;
    int popupHolds_ = 0;
    bool pauseBeforeHolds_ = false;  // popupPause as it was when the first hold came
    bool isBigBossStage() const;
    double bossTimeFor() const;
};
