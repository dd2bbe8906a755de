// joyGetNumDevs, joyGetDevCapsA and joyGetPosEx: the argument checks, the standard capabilities
// and the fields each JOY_RETURN* flag asks for, over one reading from the backend.
#include "joystick.h"

#include "backend.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace zd::win32 {

JOYCAPSA standardJoystickCaps(const char *name, int axes, int buttons, bool pointOfView) {
    JOYCAPSA caps{};
    // The zeroed struct keeps the last byte of szPname 0, so a name cut at MAXPNAMELEN - 1
    // characters still ends properly.
    std::strncpy(caps.szPname, name ? name : "Joystick", MAXPNAMELEN - 1);
    caps.wXmax = caps.wYmax = caps.wZmax = caps.wRmax = caps.wUmax = caps.wVmax = kJoystickAxisMax;
    axes = std::clamp(axes, 0, kJoystickMaxAxes);
    static const UINT axisCaps[kJoystickMaxAxes] = {0, 0, JOYCAPS_HASZ, JOYCAPS_HASR, JOYCAPS_HASU, JOYCAPS_HASV};
    // X and Y have no capability bit, so 4 axes set just HASZ and HASR; the clamp above keeps the
    // index inside the table.
    for (int a = 2; a < axes; ++a) caps.wCaps |= axisCaps[a];
    if (pointOfView) caps.wCaps |= JOYCAPS_HASPOV | JOYCAPS_POV4DIR;
    caps.wNumAxes = UINT(axes);
    caps.wMaxAxes = kJoystickMaxAxes;
    caps.wNumButtons = UINT(std::clamp(buttons, 0, kJoystickMaxButtons));
    caps.wMaxButtons = kJoystickMaxButtons;
    caps.wPeriodMin = 10;
    caps.wPeriodMax = 1000;
    return caps;
}

}  // namespace zd::win32

using namespace zd::win32;

namespace {
constexpr UINT kJoystickIds = 16;
}

// Counts the ids that may be asked about, not the joysticks attached.
UINT WINAPI joyGetNumDevs(void) { return kJoystickIds; }

MMRESULT WINAPI joyGetDevCapsA(UINT_PTR uJoyID, LPJOYCAPSA pjc, UINT cbjc) {
    // The id is checked at full width, before the cast to UINT could wrap a large value into
    // range.
    if (!pjc || cbjc < sizeof(JOYCAPSA) || uJoyID >= kJoystickIds) return JOYERR_PARMS;
    return backend().joystickCaps(UINT(uJoyID), *pjc);
}

MMRESULT WINAPI joyGetPosEx(UINT uJoyID, LPJOYINFOEX pji) {
    if (!pji || pji->dwSize < sizeof(JOYINFOEX) || uJoyID >= kJoystickIds) return JOYERR_PARMS;
    JoystickReading reading;
    // Set before the backend fills the reading, since a pov of 0 means forward, not centred.
    reading.pov = JOY_POVCENTERED;
    MMRESULT result = backend().joystickState(uJoyID, reading);
    // On failure the caller's struct is left untouched.
    if (result != JOYERR_NOERROR) return result;
    const DWORD flags = pji->dwFlags;
    DWORD *positions[kJoystickMaxAxes] = {&pji->dwXpos, &pji->dwYpos, &pji->dwZpos,
                                          &pji->dwRpos, &pji->dwUpos, &pji->dwVpos};
    // The axis flags are consecutive bits, so a = 2 tests JOY_RETURNZ; fields not asked for keep
    // their old values.
    for (int a = 0; a < kJoystickMaxAxes; ++a)
        if (flags & (JOY_RETURNX << a)) *positions[a] = reading.pos[a];
    if (flags & JOY_RETURNBUTTONS) {
        pji->dwButtons = reading.buttons;
        // A count of pressed buttons: mask 0x5 gives 2.
        pji->dwButtonNumber = DWORD(std::popcount(reading.buttons));
    }
    if (flags & (JOY_RETURNPOV | JOY_RETURNPOVCTS)) pji->dwPOV = reading.pov;
    return JOYERR_NOERROR;
}
