// The multimedia joystick services: capabilities and position of a joystick, axes reported on the
// device's own range (this layer always reports 0 to 65535), buttons as a bit mask.
#pragma once

#include "windef.h"

typedef UINT MMRESULT;

#define MMSYSERR_NOERROR 0u
#define MMSYSERR_ERROR 1u
#define MMSYSERR_BADDEVICEID 2u
#define MMSYSERR_NODRIVER 6u
#define MMSYSERR_INVALPARAM 11u

#define JOYERR_BASE 160u
#define JOYERR_NOERROR 0u
#define JOYERR_PARMS (JOYERR_BASE + 5)
#define JOYERR_NOCANDO (JOYERR_BASE + 6)
#define JOYERR_UNPLUGGED (JOYERR_BASE + 7)

#define JOYSTICKID1 0u
#define JOYSTICKID2 1u

#define MAXPNAMELEN 32
#define MAX_JOYSTICKOEMVXDNAME 260

// Capability bits of JOYCAPSA::wCaps.
#define JOYCAPS_HASZ 0x0001u
#define JOYCAPS_HASR 0x0002u
#define JOYCAPS_HASU 0x0004u
#define JOYCAPS_HASV 0x0008u
#define JOYCAPS_HASPOV 0x0010u
#define JOYCAPS_POV4DIR 0x0020u
#define JOYCAPS_POVCTS 0x0040u

// Fields of JOYINFOEX that joyGetPosEx fills, chosen by dwFlags.
#define JOY_RETURNX 0x00000001u
#define JOY_RETURNY 0x00000002u
#define JOY_RETURNZ 0x00000004u
#define JOY_RETURNR 0x00000008u
#define JOY_RETURNU 0x00000010u
#define JOY_RETURNV 0x00000020u
#define JOY_RETURNPOV 0x00000040u
#define JOY_RETURNBUTTONS 0x00000080u
#define JOY_RETURNRAWDATA 0x00000100u
#define JOY_RETURNPOVCTS 0x00000200u
#define JOY_RETURNCENTERED 0x00000400u
#define JOY_RETURNALL                                                                                    \
    (JOY_RETURNX | JOY_RETURNY | JOY_RETURNZ | JOY_RETURNR | JOY_RETURNU | JOY_RETURNV | JOY_RETURNPOV | \
     JOY_RETURNBUTTONS)
#define JOY_POVCENTERED 0xFFFFu

#define JOY_BUTTON1 0x0001u
#define JOY_BUTTON2 0x0002u
#define JOY_BUTTON3 0x0004u
#define JOY_BUTTON4 0x0008u

// 404 bytes, as callers pass sizeof.
typedef struct tagJOYCAPSA {
    WORD wMid;
    WORD wPid;
    CHAR szPname[MAXPNAMELEN];
    UINT wXmin;
    UINT wXmax;
    UINT wYmin;
    UINT wYmax;
    UINT wZmin;
    UINT wZmax;
    UINT wNumButtons;
    UINT wPeriodMin;
    UINT wPeriodMax;
    UINT wRmin;
    UINT wRmax;
    UINT wUmin;
    UINT wUmax;
    UINT wVmin;
    UINT wVmax;
    UINT wCaps;
    UINT wMaxAxes;
    UINT wNumAxes;
    UINT wMaxButtons;
    CHAR szRegKey[MAXPNAMELEN];
    CHAR szOEMVxD[MAX_JOYSTICKOEMVXDNAME];
} JOYCAPSA, *PJOYCAPSA, *LPJOYCAPSA;

// 52 bytes; dwSize must be set by the caller.
typedef struct joyinfoex_tag {
    DWORD dwSize;
    DWORD dwFlags;
    DWORD dwXpos;
    DWORD dwYpos;
    DWORD dwZpos;
    DWORD dwRpos;
    DWORD dwUpos;
    DWORD dwVpos;
    DWORD dwButtons;
    DWORD dwButtonNumber;
    DWORD dwPOV;
    DWORD dwReserved1;
    DWORD dwReserved2;
} JOYINFOEX, *PJOYINFOEX, *LPJOYINFOEX;

UINT WINAPI joyGetNumDevs(void);
// cbjc must be at least sizeof(JOYCAPSA). Both calls answer JOYERR_UNPLUGGED when nothing is
// attached at that index, and JOYERR_PARMS for a bad argument.
MMRESULT WINAPI joyGetDevCapsA(UINT_PTR uJoyID, LPJOYCAPSA pjc, UINT cbjc);
MMRESULT WINAPI joyGetPosEx(UINT uJoyID, LPJOYINFOEX pji);
