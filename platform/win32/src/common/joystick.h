// The capabilities this layer reports for a joystick, the same whichever backend has it: every
// axis on 0..65535, the Z, R, U and V bits by axis count, up to 6 axes and 32 buttons.
#pragma once

#include <mmsystem.h>

namespace zd::win32 {

constexpr int kJoystickMaxAxes = 6;
constexpr int kJoystickMaxButtons = 32;
constexpr UINT kJoystickAxisMax = 65535;

// axes and buttons are clamped to what the layer reports.
JOYCAPSA standardJoystickCaps(const char *name, int axes, int buttons, bool pointOfView);

}  // namespace zd::win32
