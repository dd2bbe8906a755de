// Joystick 0 over an SDL virtual joystick: capabilities by axis count, positions on 0..65535,
// the button mask, and JOYERR_UNPLUGGED without a device.
#include <mmsystem.h>

#include <SDL.h>
#include <gtest/gtest.h>

namespace {

// The device goes through its life in order: absent, attached, moved, detached. The index must be
// 0, because JOYSTICKID1 stands for SDL's first device.
TEST(Joystick, VirtualDeviceCapsAndPositions) {
    JOYCAPSA caps{};
    JOYINFOEX info{};
    info.dwSize = sizeof info;
    info.dwFlags = JOY_RETURNALL;
    ASSERT_EQ(JOYERR_UNPLUGGED, joyGetDevCapsA(JOYSTICKID1, &caps, sizeof caps));
    EXPECT_EQ(JOYERR_UNPLUGGED, joyGetPosEx(JOYSTICKID1, &info));
    // A size of 100 is too small for JOYCAPSA, and it is reported ahead of the missing device.
    EXPECT_EQ(JOYERR_PARMS, joyGetDevCapsA(JOYSTICKID1, &caps, 100));

    int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 4, 6, 0);
    ASSERT_EQ(0, index) << SDL_GetError();
    SDL_Joystick *js = SDL_JoystickOpen(index);
    ASSERT_NE(nullptr, js);

    ASSERT_EQ(JOYERR_NOERROR, joyGetDevCapsA(JOYSTICKID1, &caps, sizeof caps));
    EXPECT_EQ(0u, caps.wXmin);
    EXPECT_EQ(65535u, caps.wXmax);
    EXPECT_EQ(65535u, caps.wRmax);
    // Four axes fill X, Y, Z and R, so the U and V bits must stay clear.
    EXPECT_EQ(JOYCAPS_HASZ | JOYCAPS_HASR, caps.wCaps & (JOYCAPS_HASZ | JOYCAPS_HASR | JOYCAPS_HASU | JOYCAPS_HASV));
    EXPECT_EQ(6u, caps.wNumButtons);
    EXPECT_EQ(4u, caps.wNumAxes);

    // Positions are SDL's shifted up by 32768: -32768 gives 0 and 32767 gives 65535.
    struct Case {
        Sint16 sdl;
        DWORD raw;
    } axes[] = {{-32768, 0}, {0, 32768}, {32767, 65535}};
    for (const Case &c : axes) {
        SDL_JoystickSetVirtualAxis(js, 0, c.sdl);
        // Axis 3 mirrors axis 0. Plain negation of -32768 would not fit Sint16; -1 - c does.
        SDL_JoystickSetVirtualAxis(js, 3, Sint16(-1 - c.sdl));
        SDL_JoystickSetVirtualButton(js, 2, SDL_PRESSED);
        SDL_JoystickSetVirtualButton(js, 5, SDL_PRESSED);
        ASSERT_EQ(JOYERR_NOERROR, joyGetPosEx(JOYSTICKID1, &info));
        EXPECT_EQ(c.raw, info.dwXpos) << c.sdl;
        EXPECT_EQ(65535 - c.raw, info.dwRpos) << c.sdl;
        // Buttons 2 and 5 give 0x04 + 0x20 = 0x24.
        EXPECT_EQ(0x24u, info.dwButtons);
        EXPECT_EQ(2u, info.dwButtonNumber);
    }

    SDL_JoystickClose(js);
    ASSERT_EQ(0, SDL_JoystickDetachVirtual(index));
    EXPECT_EQ(JOYERR_UNPLUGGED, joyGetPosEx(JOYSTICKID1, &info));
}

}  // namespace
