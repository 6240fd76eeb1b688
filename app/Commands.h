#pragma once
// The glimmora executable's sub-commands; each returns the process exit code.
// argv[0] is the sub-command's own name ("save", "--engine-demo", ...).

int runSaveTool(int argc, char** argv);     // glimmora save ...
int runNotifyTimes(int argc, char** argv);  // glimmora notify-times
int runEngineDemo(int argc, char** argv);   // glimmora --engine-demo [--headless --screenshot PATH]
int runAssetSheet(int argc, char** argv);   // glimmora --asset-sheet PATH [FOLDER]
int runGame(int argc, char** argv);         // everything else: the game, window or headless
