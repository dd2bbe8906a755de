// The user's folders as the desktop conventions define them: home, the configuration folder,
// and the desktop from the user-dirs file. Values read from files are data: only a leading $HOME
// is expanded, nothing is ever run.
#pragma once

#include <string>

namespace zd::win32 {

std::string homeFolder();     // $HOME, else the password database; empty when neither says
std::string configFolder();   // $XDG_CONFIG_HOME when absolute, else ~/.config; empty without a home
std::string desktopFolder();  // the XDG desktop folder if it exists, else ~/Desktop if it exists, else home
// The XDG_DESKTOP_DIR value of a user-dirs file's text, expanded; empty when absent or unusable.
std::string parseDesktopDir(const std::string &userDirsText, const std::string &home);

}  // namespace zd::win32
