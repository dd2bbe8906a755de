// The scripted double's system services: a settable clock that Sleep advances, recorded
// clipboard and message boxes, a settable module path, working directory and desktop folder,
// and a scripted joystick.
#include "scripted_state.h"

#include <shlobj.h>

#include <unistd.h>

namespace zd::test::scripted::detail {

DWORD clockMilliseconds() { return DWORD(state().counter * 1000 / state().frequency); }

void ScriptedBackend::emptyClipboard() { state().clipboard.clear(); }

bool ScriptedBackend::setClipboardText(const std::string &text) {
    state().clipboard = text;
    return true;
}

int ScriptedBackend::messageBox(HWND owner, const char *text, const char *caption, UINT type) {
    State &s = state();
    s.boxes.push_back(MessageBoxRecord{owner, text, caption, type});
    return IDOK;
}

bool ScriptedBackend::modulePath(std::string &path) {
    path = state().moduleFileName;
    return true;
}

// Recorded, not applied: a test's own working directory stays where it is.
bool ScriptedBackend::setCurrentDirectory(const char *path) {
    state().currentDirectory = path;
    return true;
}

bool ScriptedBackend::currentDirectory(std::string &path) {
    path = state().currentDirectory;
    if (path.empty()) {
        char buf[4096];
        if (getcwd(buf, sizeof buf)) path = buf;
    }
    return true;
}

void ScriptedBackend::sleep(DWORD milliseconds) {
    State &s = state();
    s.sleeps.push_back(milliseconds);
    s.counter += int64_t(milliseconds) * s.frequency / 1000;
}

bool ScriptedBackend::setAffinity(DWORD_PTR mask, DWORD_PTR &previous) {
    previous = state().affinity;
    state().affinity = mask;
    return true;
}

int64_t ScriptedBackend::performanceCounter() {
    State &s = state();
    s.counter += s.stepPerQuery;
    return s.counter;
}

MMRESULT ScriptedBackend::joystickCaps(UINT id, JOYCAPSA &caps) {
    const State &s = state();
    if (id != JOYSTICKID1 || !s.joystick) return JOYERR_UNPLUGGED;
    caps = *s.joystick;
    return JOYERR_NOERROR;
}

// States are taken one per poll; the last one stays once the queue runs dry.
MMRESULT ScriptedBackend::joystickState(UINT id, zd::win32::JoystickReading &out) {
    State &s = state();
    ++s.joystickPolls;
    if (id != JOYSTICKID1 || !s.joystick) return JOYERR_UNPLUGGED;
    if (s.failNextPoll) {
        s.failNextPoll = false;
        return JOYERR_UNPLUGGED;
    }
    if (!s.joystickStates.empty()) {
        s.lastJoystickState = s.joystickStates.front();
        s.joystickStates.pop_front();
    }
    for (int a = 0; a < 6; ++a) out.pos[a] = s.lastJoystickState.pos[a];
    out.buttons = s.lastJoystickState.buttons;
    return JOYERR_NOERROR;
}

std::string ScriptedBackend::specialFolder(int csidl, bool) {
    if (csidl != CSIDL_DESKTOPDIRECTORY && csidl != CSIDL_DESKTOP) return std::string();
    return state().desktop;
}

}  // namespace zd::test::scripted::detail
