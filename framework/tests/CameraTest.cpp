// The camera's movement and turning per frame: keys normalised, the stick scaled by its
// deflection, turning by the turn axes, and bindings that point outside the state arrays.
#include "WindowedApp.h"

#include <cmath>
#include <cstring>
#include <numbers>

namespace {

using CameraTest = zd::test::WindowedAppTest;

constexpr float kRoot = 0.70710678f;

TEST_F(CameraTest, HeldKeysMoveOneSpeedAlongTheCameraFrame) {
    struct {
        const char *name;
        std::vector<int> held;
        float wx, wy;
        vec3 moved;
    } cases[] = {
        {"forward", {VK_UP}, 0, 0, {0, 0, 1}},
        {"forward and right: the normalised diagonal", {VK_UP, VK_RIGHT}, 0, 0, {kRoot, 0, kRoot}},
        {"left and right cancel", {VK_LEFT, VK_RIGHT}, 0, 0, {0, 0, 0}},
        {"looking straight up, forward is +y", {VK_UP}, -std::numbers::pi_v<float> / 2, 0, {0, 1, 0}},
        {"up", {VK_CONTROL}, 0, 0, {0, 1, 0}},
        {"down and backward, turned left by a quarter",
         {VK_SHIFT, VK_DOWN},
         0,
         std::numbers::pi_v<float> / 2,
         {kRoot, -kRoot, 0}},
        {"turned left by a quarter, forward is -x", {VK_UP}, 0, std::numbers::pi_v<float> / 2, {-1, 0, 0}},
    };
    for (const auto &c : cases) {
        a->camPos = vec3(1, 2, 3);
        a->wx = c.wx;
        a->wy = c.wy;
        a->speed = 4;
        a->frameTime = 0.25f;  // one unit per frame
        std::memset(a->keys, 0, sizeof a->keys);
        for (int k : c.held) a->keys[k] = 1;
        a->updateCamera();
        EXPECT_NEAR(a->camPos.x, 1 + c.moved.x, 1e-5) << c.name;
        EXPECT_NEAR(a->camPos.y, 2 + c.moved.y, 1e-5) << c.name;
        EXPECT_NEAR(a->camPos.z, 3 + c.moved.z, 1e-5) << c.name;
    }
}

TEST_F(CameraTest, TheStickScalesTheSpeedAndTurnsTwoRadiansPerSecond) {
    a->speed = 2;
    a->frameTime = 0.5f;  // one unit per frame at full deflection
    // Default bindings: Z moves forward and back, inverted.
    a->onJoystickAxis(2, 0.6f);  // 0.5 after the dead zone
    a->updateCamera();
    EXPECT_NEAR(a->camPos.x, 0, 1e-6);
    EXPECT_NEAR(a->camPos.z, -0.5f, 1e-6);

    // Inside the dead zone nothing moves.
    a->camPos = vec3(0, 0, 0);
    a->onJoystickAxis(2, 0.1f);
    a->updateCamera();
    EXPECT_EQ(a->camPos.z, 0.0f);

    // R pitches, U yaws inverted: a full deflection for half a second turns by one radian.
    a->onJoystickAxis(3, 1.0f);
    a->onJoystickAxis(4, 1.0f);
    a->updateCamera();
    EXPECT_NEAR(a->wx, 1.0f, 1e-6);
    EXPECT_NEAR(a->wy, -1.0f, 1e-6);
}

TEST_F(CameraTest, BindingsOutsideTheStateArraysAreNeverHeldNorBound) {
    a->speed = 1;
    a->frameTime = 1;
    for (int i = 0; i < JOYSTICK_AXIS_COUNT; i++) a->joystickAxes[i] = 1.0f;
    // Values a hand-edited registry could hold.
    a->keyLeft = KEY_COUNT;
    a->keyRight = -1;
    a->keyUp = 1 << 30;
    a->keyDown = -KEY_COUNT;
    a->keyForward = 70000;
    a->keyBackward = KEY_COUNT * 4;
    a->strafeXAxis = JOYSTICK_AXIS_COUNT;
    a->strafeYAxis = -1;
    a->strafeZAxis = 1000;
    a->turnXAxis = -7;
    a->turnYAxis = JOYSTICK_AXIS_COUNT;
    a->updateCamera();
    EXPECT_EQ(a->camPos.x, 0.0f);
    EXPECT_EQ(a->camPos.y, 0.0f);
    EXPECT_EQ(a->camPos.z, 0.0f);
    EXPECT_EQ(a->wx, 0.0f);
    EXPECT_EQ(a->wy, 0.0f);
}

}  // namespace
