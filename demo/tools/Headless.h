// The demo's compression pass on a device of its own, without a window or an application object:
// what bc4compress and the benchmark run, and the read-back that tools and tests share.
#pragma once

#include <d3d10_1.h>
#include <zd_com.h>

#include <cstdint>
#include <string>
#include <vector>

#include "demo/CompressionPass.h"

class Image;

namespace demo_tools {

// Bytes of a 2D texture's level 0, rows packed, read through a staging copy; block formats come
// back as rows of 4x4 blocks. Empty when the copy cannot be made or mapped.
std::vector<uint8_t> readTexture(ID3D10Device1 *device, ID3D10Resource *resource);

// A device (the platform's default adapter, no window), a renderer on it, and the resources the
// compression pass needs. Nothing is shown: failures come back as text.
constexpr int kMaxSourceSide = 8192;

class HeadlessCompressor {
public:
    HeadlessCompressor() = default;
    ~HeadlessCompressor();
    HeadlessCompressor(const HeadlessCompressor &) = delete;
    HeadlessCompressor &operator=(const HeadlessCompressor &) = delete;

    // `source` may be of any size up to kMaxSourceSide a side; its first channel is what the
    // shader encodes.
    bool create(const char *shaderFile, Image &source, std::string &error);
    void run() { pass.run(*renderer, device.get()); }
    // The blocks the last run wrote, block (x, y) at y * blocksAlong(width) + x.
    std::vector<uint64_t> blocks();

    zd::ComPtr<ID3D10Device1> device;
    Direct3D10Renderer *renderer = nullptr;
    CompressionPass pass = {};
};

}  // namespace demo_tools
