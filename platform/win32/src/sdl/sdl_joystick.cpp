// Joysticks over SDL's joystick API. Axes come out on 0..65535 (SDL's signed range shifted up),
// the buttons as a bit mask, the first hat as the point of view.
#include "sdl_backend.h"

#include "joystick.h"

#include <SDL.h>

#include <algorithm>
#include <map>

namespace zd::win32 {
namespace {

std::map<UINT, SDL_Joystick *> &opened() {
    static std::map<UINT, SDL_Joystick *> joysticks;
    return joysticks;
}

bool ensureJoystick() {
    if (SDL_WasInit(SDL_INIT_JOYSTICK)) return true;
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) return false;
    // The layer polls; queued joystick events would only pile up unread.
    SDL_JoystickEventState(SDL_IGNORE);
    return true;
}

// The device at this index, opened once and reopened after it was unplugged.
SDL_Joystick *joystickAt(UINT id) {
    if (!ensureJoystick()) return nullptr;
    SDL_JoystickUpdate();  // also notices devices that came or went
    auto &map = opened();
    auto it = map.find(id);
    if (it != map.end()) {
        if (SDL_JoystickGetAttached(it->second)) return it->second;
        SDL_JoystickClose(it->second);
        map.erase(it);
    }
    if (int(id) >= SDL_NumJoysticks()) return nullptr;
    SDL_Joystick *js = SDL_JoystickOpen(int(id));
    if (js) map[id] = js;
    return js;
}

DWORD axisPosition(SDL_Joystick *js, int axis) {
    if (axis >= SDL_JoystickNumAxes(js)) return kJoystickAxisMax / 2;
    return DWORD(int(SDL_JoystickGetAxis(js, axis)) + 32768);
}

DWORD povPosition(SDL_Joystick *js) {
    if (SDL_JoystickNumHats(js) < 1) return JOY_POVCENTERED;
    switch (SDL_JoystickGetHat(js, 0)) {
    case SDL_HAT_UP: return 0;
    case SDL_HAT_RIGHTUP: return 4500;
    case SDL_HAT_RIGHT: return 9000;
    case SDL_HAT_RIGHTDOWN: return 13500;
    case SDL_HAT_DOWN: return 18000;
    case SDL_HAT_LEFTDOWN: return 22500;
    case SDL_HAT_LEFT: return 27000;
    case SDL_HAT_LEFTUP: return 31500;
    default: return JOY_POVCENTERED;
    }
}

}  // namespace

MMRESULT SdlBackend::joystickCaps(UINT id, JOYCAPSA &caps) {
    SDL_Joystick *js = joystickAt(id);
    if (!js) return JOYERR_UNPLUGGED;
    caps = standardJoystickCaps(SDL_JoystickName(js), SDL_JoystickNumAxes(js), SDL_JoystickNumButtons(js),
                                SDL_JoystickNumHats(js) > 0);
    caps.wMid = SDL_JoystickGetVendor(js);
    caps.wPid = SDL_JoystickGetProduct(js);
    return JOYERR_NOERROR;
}

MMRESULT SdlBackend::joystickState(UINT id, JoystickReading &out) {
    SDL_Joystick *js = joystickAt(id);
    if (!js) return JOYERR_UNPLUGGED;
    for (int a = 0; a < kJoystickMaxAxes; ++a) out.pos[a] = axisPosition(js, a);
    int buttons = std::min(SDL_JoystickNumButtons(js), kJoystickMaxButtons);
    for (int b = 0; b < buttons; ++b)
        if (SDL_JoystickGetButton(js, b)) out.buttons |= DWORD(1) << b;
    out.pov = povPosition(js);
    return JOYERR_NOERROR;
}

}  // namespace zd::win32
