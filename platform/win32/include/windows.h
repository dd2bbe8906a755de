// The Windows API surface the system is written against, declared by this layer. Including it
// gives every service the framework calls: kernel, user interface, registry and joystick.
#pragma once

#include "windef.h"
#include "winerror.h"
#include "winbase.h"
#include "winuser.h"
#include "winreg.h"
#include "mmsystem.h"
