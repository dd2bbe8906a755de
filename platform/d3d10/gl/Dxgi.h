// What the DXGI objects of the layer hand each other: the factory makes swap chains, and a swap
// chain hands out the output it is full-screen on.
#pragma once

#include <dxgi.h>
#include <zd_dxgi_object.h>

struct SDL_Window;

namespace zd::d3d10::gl {

class Device;

using zd::DxgiObject;

// Adapter 0's output 0 as `factory` enumerates them.
HRESULT firstOutput(IDXGIFactory *factory, IDXGIOutput **out);
// Adapter 0 of a factory of its own, for a device made without an adapter.
HRESULT defaultAdapter(IDXGIAdapter **out);

// The display's vertical blanks, counted from a fixed start at its refresh rate: the number of
// the last one and when it was, on the performance counter's clock.
struct VBlank {
    UINT count;
    LARGE_INTEGER time;
};
VBlank lastVBlank();
// Sleeps until the next vertical blank.
void waitForVBlank();

// A swap chain for `device` showing on `window`, or on no window when null (it renders, and
// Present shows nothing); `factory` is its parent. The description was checked by the factory
// (SwapChain.cpp).
HRESULT createSwapChain(Device *device, const DXGI_SWAP_CHAIN_DESC &desc, SDL_Window *window, IDXGIFactory *factory,
                        IDXGISwapChain **out);

}  // namespace zd::d3d10::gl
