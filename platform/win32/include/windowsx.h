// Message-cracking helpers: signed client coordinates out of a mouse message's lParam.
#pragma once

#include "windef.h"

#define GET_X_LPARAM(lp) ((int) (SHORT) LOWORD(lp))
#define GET_Y_LPARAM(lp) ((int) (SHORT) HIWORD(lp))
