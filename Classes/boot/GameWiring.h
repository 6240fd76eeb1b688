#pragma once
// Fills in what the lower floors ask of the ones above them: the model's hooks (tutorial,
// particles, the daily draw) and the shell services' (ad on screen, music, share names, status
// report). A launch does it, and so does every reset to a fresh process.
namespace glimmora {

void wireGame();

}  // namespace glimmora
