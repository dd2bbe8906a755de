// The GL driver is loaded once for the process: a device cycle that ends (its context, its last
// window, SDL's video with them) leaves it loaded for the next one. Unloading and loading it
// again in every cycle cost about 16 KB a cycle that Mesa never gave back.
#include <SDL.h>

#include <d3d10_1.h>
#include <dxgi.h>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

TEST(DriverLifetime, TheDriverStaysLoadedAfterADeviceIsReleased) {
    if (!std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
    for (int cycle = 0; cycle < 3; ++cycle) {
        ID3D10Device1 *device = nullptr;
        ASSERT_EQ(S_OK, D3D10CreateDevice1(nullptr, D3D10_DRIVER_TYPE_HARDWARE, nullptr, 0, D3D10_FEATURE_LEVEL_10_1,
                                           D3D10_1_SDK_VERSION, &device));
        device->Release();
        EXPECT_NE(SDL_WasInit(SDL_INIT_VIDEO), 0u) << "cycle " << cycle;
        EXPECT_NE(SDL_GL_GetProcAddress("glGetString"), nullptr) << "cycle " << cycle;
    }
}

}  // namespace
