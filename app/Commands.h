#pragma once
// The glimmora executable's sub-commands; each returns the process exit code.

int runSaveInspector(int argc, char** argv);  // argv[0] is "save"
