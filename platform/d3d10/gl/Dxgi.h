// What the DXGI objects of the layer hand each other: the factory makes swap chains, and a swap
// chain hands out the output it is full-screen on.
#pragma once

#include <dxgi.h>

struct SDL_Window;

namespace zd::d3d10::gl {

class Device;

// The one output of adapter 0, with one reference (Dxgi.cpp).
IDXGIOutput *newOutput();

// A swap chain for `device` showing on `window`, or on no window when null (it renders, and
// Present shows nothing). The description was checked by the factory (SwapChain.cpp).
HRESULT createSwapChain(Device *device, const DXGI_SWAP_CHAIN_DESC &desc, SDL_Window *window, IDXGISwapChain **out);

}  // namespace zd::d3d10::gl
