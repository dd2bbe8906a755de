// Counters of the OpenGL device: every GL call it made, by kind, and every Direct3D device call it
// served. Tests and the benchmarks read them to show that state already set is not set again.
#pragma once

#include <cstdint>

namespace zd::d3d10 {

// GL calls by kind; every GL entry point the device calls counts in exactly one of them.
struct GlCalls {
    uint64_t state = 0;    // fixed-function state: enables, blend, depth, stencil, rasterizer, viewport
    uint64_t binds = 0;    // what is bound where: programs, textures, samplers, vertex arrays and their
                           // buffers, framebuffers and what is attached to the scratch ones
    uint64_t uploads = 0;  // bytes from the CPU: constants, buffer and texture updates, buffer maps
    uint64_t draws = 0;    // draw calls
    uint64_t copies = 0;   // the GPU's other work: copies, blits, clears, read-backs
    uint64_t objects = 0;  // GL objects made, set up and deleted
    uint64_t queries = 0;  // questions to GL: versions, limits, errors, link results, fences
    uint64_t submits = 0;  // flushes, and the window swap of each present

    uint64_t total() const { return state + binds + uploads + draws + copies + objects + queries + submits; }
};

struct GlStats {
    GlCalls gl;
    uint64_t d3dCalls = 0;  // every ID3D10Device / swap-chain call made by the system

    uint64_t glCalls() const { return gl.total(); }
};

// The one set of counters (the system runs one device at a time).
GlStats &glStats();

}  // namespace zd::d3d10
