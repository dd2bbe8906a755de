// Counters of the OpenGL device: every GL call and every Direct3D device call it served. Tests and
// the benchmark read them to show that state already set is not set again.
#pragma once

#include <cstdint>

namespace zd::d3d10 {

struct GlStats {
    uint64_t glCalls = 0;   // every GL entry point called by the device
    uint64_t d3dCalls = 0;  // every ID3D10Device / swap-chain call made by the system
    uint64_t draws = 0;     // Draw and DrawIndexed calls that reached GL
    uint64_t constantUploads = 0;  // glProgramUniform4fv uploads of constant buffers
};

// The one set of counters (the system runs one device at a time).
GlStats &glStats();

}  // namespace zd::d3d10
