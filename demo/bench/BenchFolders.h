// A private folder for a benchmark that runs the real program on the real Windows layer: its
// registry file and SDL's runtime folder live there, so no user setting is touched, and SDL runs
// headless or on an X server of the benchmark's own.
#pragma once

#include <string>

namespace demo_bench {

// Makes the folder (named after `prefix`), points the registry, XDG_RUNTIME_DIR and
// XDG_CONFIG_HOME at it and chooses SDL's dummy audio and its offscreen video, or with
// `onDisplay` the X server DISPLAY names. False when no folder can be made.
bool privateFolders(const char *prefix, std::string &folder, bool onDisplay = false);

// The registry file and the folder, once the program has ended.
void removePrivateFolders(const std::string &folder);

}  // namespace demo_bench
