#pragma once
// The tutorials by what each one teaches: the number is both the read flag's index in
// "ud_mv_tutorial_now_index" and the `type` of the step the harvest layer draws.
namespace MVTutorialStep {

enum : int {
    kOpeningStory = 1,   // not a tutorial: read once the opening story has been seen
    kFirstTaps = 2,      // tap the frame ten times
    kAcorns = 3,         // harvests pay acorns
    kPairLevelUp = 4,    // spend acorns on the pair's level
    kStyles = 5,         // levels unlock styles of clothes
    kHireFriend = 6,     // the first friend is hired
    kFriendHelps = 7,    // friends pull on their own
    kBossSign = 8,       // a boss comes next; level up the friends
    kFriendLevelUp = 9,  // friends grew stronger
    kBossTimer = 10,     // the boss time bar and the countdown
    kLearnSkill = 11,    // learn the first skill
    kAwakening = 12,     // use the awakening skill
    // Skills need time to recover, and there are six. The daily draw waits until it has been read.
    kSkillWait = 13,
    kBossTimeUp = 14,  // a lost boss fight can be extended with a golden seed
    kTraining = 15,    // challenge the boss again after training
    kMagicCat = 16,    // tap the magic cat and its treasure
};

}  // namespace MVTutorialStep
