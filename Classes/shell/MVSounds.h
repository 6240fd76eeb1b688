#pragma once
// The game's sound: one looping background track (the field's music or the boss music) and
// numbered sound effects. Silent while an ad is on screen.
#include <string>

class MVSounds {
  public:
    static void preload();
    // Plays `path` looping unless it is already the current track.
    static void playBGM(const std::string& path);
    static void stopBGM();
    // The track for the present situation: boss music in a boss fight, the field's music otherwise.
    static void reloadBGM();
    static void playSE(int number);
    static float getSEGain(int number);
};
