#pragma once
// The game's sound: one looping background track (the field's music or the boss music) and
// numbered sound effects. Silent while an ad is on screen. The name of the track playing is kept in
// the store ("ud_mv_now_bgm_name"), so asking for the current track again never restarts it.
#include <string>

// The effects by number, in the order of the effect table.
namespace MVSound {

enum : int {
    kAttack = 0,     // "attack.mp3": a tap
    kPull = 1,       // "nyu.mp3": a vegetable pulled
    kChange = 2,     // "change.mp3": a vegetable comes out
    kClick = 3,      // "click.mp3": a dialog's button
    kLevelUp = 4,    // "partylvup.mp3"
    kOpenSkill = 5,  // "openmagical.mp3": a skill learnt
    kAwakening = 6,  // "magical_00.mp3"
    kCoin = 7,       // "coin.mp3"
    kNewEnemy = 8,   // "newenemy.mp3"
    kWitch = 9,      // "witch.mp3": the magic cat
    kCount = 10,
};

}  // namespace MVSound

class MVSounds {
  public:
    // Preloads the tap effect and forgets the track name a previous run left in the store.
    static void preload();
    // Plays `path` looping unless it is already the current track.
    static void playBGM(const std::string& path);
    // Stops the music (its data stays loaded) and forgets the track name.
    static void stopBGM();
    // The track for the present situation: silence during an ad, the boss music in a boss fight
    // (not in training), the field's music otherwise. The first call of a run preloads.
    static void reloadBGM();
    // Effect `number` (0-9) with its gain; nothing during an ad, for an unknown number, or when the
    // same effect played less than 25 ms ago.
    static void playSE(int number);
    // The gain of effect `number`; 1.0 for an unknown number.
    static float getSEGain(int number);

    // Forgets what this run did (the preload, the effects' last plays), as the end of the process
    // does; for a game restarted inside the same process (the scenario runner's restart).
    static void resetForNewRun();
};
