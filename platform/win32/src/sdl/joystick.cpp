// The multimedia joystick calls over SDL's joystick API. Axes come out on 0..65535 (SDL's signed
// range shifted up), the Z, R, U and V capability bits follow the axis count, buttons a bit mask.
#include <mmsystem.h>

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <map>

namespace {

constexpr UINT kAxisMax = 65535;
constexpr int kMaxAxes = 6;
constexpr int kMaxButtons = 32;

// Open handles by device index. An entry stays until joystickAt finds its device detached, so
// repeated polls reuse one handle.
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
    SDL_JoystickUpdate(); // also notices devices that came or went
    auto &map = opened();
    auto it = map.find(id);
    if (it != map.end()) {
        // A detached handle is closed and erased before the index is looked up again, so a closed
        // pointer never stays in the map.
        if (SDL_JoystickGetAttached(it->second)) return it->second;
        SDL_JoystickClose(it->second);
        map.erase(it);
    }
    if (int(id) >= SDL_NumJoysticks()) return nullptr;
    SDL_Joystick *js = SDL_JoystickOpen(int(id));
    // A failed open is not recorded, so the next call simply tries again.
    if (js) map[id] = js;
    return js;
}

DWORD axisPosition(SDL_Joystick *js, int axis) {
    // An axis the device lacks reads as the middle, 32767, so a caller asking for all six sees it
    // at rest.
    if (axis >= SDL_JoystickNumAxes(js)) return kAxisMax / 2;
    // -32768 becomes 0, 0 becomes 32768 and 32767 becomes 65535. The sum is made in int, where it
    // cannot overflow.
    return DWORD(int(SDL_JoystickGetAxis(js, axis)) + 32768);
}

// The first hat's direction in hundredths of a degree, clockwise from up. Diagonals are values of
// their own in SDL, so each has its case; a centred hat takes the default.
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

} // namespace

// The number of slots, not of attached devices: it matches the id limit in the two calls below,
// which answer JOYERR_UNPLUGGED for an empty slot.
UINT WINAPI joyGetNumDevs(void) { return 16; }

MMRESULT WINAPI joyGetDevCapsA(UINT_PTR uJoyID, LPJOYCAPSA pjc, UINT cbjc) {
    if (!pjc || cbjc < sizeof(JOYCAPSA) || uJoyID >= 16) return JOYERR_PARMS;
    SDL_Joystick *js = joystickAt(UINT(uJoyID));
    if (!js) return JOYERR_UNPLUGGED;
    std::memset(pjc, 0, sizeof *pjc);
    pjc->wMid = SDL_JoystickGetVendor(js);
    pjc->wPid = SDL_JoystickGetProduct(js);
    const char *name = SDL_JoystickName(js);
    // The copy stops one short of the buffer, and the memset above has left a zero there to end a
    // long name.
    std::strncpy(pjc->szPname, name ? name : "Joystick", MAXPNAMELEN - 1);
    pjc->wXmax = pjc->wYmax = pjc->wZmax = pjc->wRmax = pjc->wUmax = pjc->wVmax = kAxisMax;
    // The cap keeps the loop below inside axisCaps. X and Y have no capability bit, so it starts
    // at 2: four axes give JOYCAPS_HASZ and JOYCAPS_HASR.
    int axes = std::min(SDL_JoystickNumAxes(js), kMaxAxes);
    static const UINT axisCaps[kMaxAxes] = {0, 0, JOYCAPS_HASZ, JOYCAPS_HASR, JOYCAPS_HASU, JOYCAPS_HASV};
    for (int a = 2; a < axes; ++a) pjc->wCaps |= axisCaps[a];
    if (SDL_JoystickNumHats(js) > 0) pjc->wCaps |= JOYCAPS_HASPOV | JOYCAPS_POV4DIR;
    pjc->wNumButtons = UINT(std::clamp(SDL_JoystickNumButtons(js), 0, kMaxButtons));
    pjc->wMaxButtons = kMaxButtons;
    pjc->wNumAxes = UINT(std::max(axes, 0));
    pjc->wMaxAxes = kMaxAxes;
    pjc->wPeriodMin = 10;
    pjc->wPeriodMax = 1000;
    return JOYERR_NOERROR;
}

MMRESULT WINAPI joyGetPosEx(UINT uJoyID, LPJOYINFOEX pji) {
    // The caller must set dwSize before the call.
    if (!pji || pji->dwSize < sizeof(JOYINFOEX) || uJoyID >= 16) return JOYERR_PARMS;
    SDL_Joystick *js = joystickAt(uJoyID);
    if (!js) return JOYERR_UNPLUGGED;
    DWORD flags = pji->dwFlags;
    DWORD *positions[kMaxAxes] = {&pji->dwXpos, &pji->dwYpos, &pji->dwZpos, &pji->dwRpos, &pji->dwUpos, &pji->dwVpos};
    // The JOY_RETURN flags for X, Y, Z, R, U and V are consecutive bits, so positions must keep
    // that order. A field whose flag is not set keeps the caller's value.
    for (int a = 0; a < kMaxAxes; ++a)
        if (flags & (JOY_RETURNX << a)) *positions[a] = axisPosition(js, a);
    if (flags & JOY_RETURNBUTTONS) {
        DWORD mask = 0, count = 0;
        // Capped at 32 so that the shift stays within the DWORD. Buttons 0 and 3 held down give
        // mask 9 and count 2.
        int buttons = std::min(SDL_JoystickNumButtons(js), kMaxButtons);
        for (int b = 0; b < buttons; ++b) {
            if (SDL_JoystickGetButton(js, b)) {
                mask |= DWORD(1) << b;
                ++count;
            }
        }
        pji->dwButtons = mask;
        pji->dwButtonNumber = count;
    }
    if (flags & (JOY_RETURNPOV | JOY_RETURNPOVCTS)) pji->dwPOV = povPosition(js);
    return JOYERR_NOERROR;
}
