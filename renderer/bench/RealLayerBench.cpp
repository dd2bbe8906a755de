// The OpenGL layer's device for the benchmark, created headless (no window: the layer renders
// off-screen on a hidden context of its own).
#include <d3d10_1.h>

#include <cstdlib>

ID3D10Device1 *createRealDevice() {
    if (!std::getenv("SDL_VIDEODRIVER") && !std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
    ID3D10Device1 *device = nullptr;
    if (FAILED(D3D10CreateDevice1(nullptr, D3D10_DRIVER_TYPE_HARDWARE, nullptr, D3D10_CREATE_DEVICE_SINGLETHREADED,
                                  D3D10_FEATURE_LEVEL_10_1, D3D10_1_SDK_VERSION, &device)))
        return nullptr;
    return device;
}
