// Lazy start of SDL's video subsystem, shared by windows, cursor, clipboard and monitors, and the
// question every headless path asks: is there a display a person could look at?
#pragma once

namespace zd::win32 {

bool ensureVideo();  // starts SDL video once; false (with a line on stderr) when it cannot
bool videoStarted();
bool headlessDriver();  // the offscreen or dummy driver, or no display server to talk to

}  // namespace zd::win32
