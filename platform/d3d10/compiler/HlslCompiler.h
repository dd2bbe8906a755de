// The compiler behind D3DX10CompileFromMemory, without any Direct3D types: HLSL text in, the
// compiled-shader record (SPIR-V, GLSL for the OpenGL device, reflection) or an error text out.
// The D3D-facing entry points wrap it; tests call it directly as well.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "shader_blob.h"

namespace zd::d3d10 {

struct HlslSource {
    const char *text = nullptr;  // need not be zero-terminated
    size_t length = 0;
    const char *fileName = nullptr;  // used in messages; null leaves the source unnamed
    const char *entryPoint = "main";
    const char *profile = "vs_4_0";  // vs_4_0, vs_4_1, gs_4_0, gs_4_1, ps_4_0, ps_4_1
    bool rowMajor = false;           // matrices packed row by row (the compile flag)
    std::vector<std::pair<std::string, std::string>> defines;
};

// Binding spaces glslang assigns before we turn them back into Direct3D slots. The ranges are as
// wide as Direct3D 10's slot counts so no register can spill into the next class.
inline constexpr unsigned kTextureSlotCount = 128;
inline constexpr unsigned kSamplerSlotCount = 16;
inline constexpr unsigned kConstantBufferSlotCount = 14;
inline constexpr unsigned kSpirvTextureBase = 0;
inline constexpr unsigned kSpirvSamplerBase = kSpirvTextureBase + kTextureSlotCount;
inline constexpr unsigned kSpirvConstantBufferBase = kSpirvSamplerBase + kSamplerSlotCount;
// 4096 vectors of 16 bytes: the largest constant buffer Direct3D 10 binds.
inline constexpr uint32_t kConstantBufferMaxBytes = 4096 * 16;
// Texture units a stage may use: the distance between two stages' bases.
inline constexpr unsigned kTextureUnitsPerStage = 16;

// Fills `out` and returns true with `errors` holding the compiler's warnings (empty without any),
// or returns false with `errors` holding its messages. Never throws, and survives the compiler
// crashing or hanging: it runs in a child process. A compile with warnings is not cached, so that
// every compile of the source reports them.
bool compileHlsl(const HlslSource &source, CompiledShader &out, std::string &errors);

// For the device, when it refuses compiled code: if the code is a record this process took from
// the shader cache (it passed the cache's checks, yet a damaged byte with a matching checksum, or
// a record from before a driver or library change, is not what the device takes), the cache
// entry is dropped, the source is compiled afresh and the new record stored, and its bytes are
// returned for the device to try instead. Empty when the code did not come from the cache or the
// fresh compile fails.
std::vector<uint8_t> recompileRefusedShader(const void *code, size_t size);

// The same work in this process: faster to debug, but a source that crashes glslang takes the
// process with it. compileHlsl's child runs this.
bool compileHlslInProcess(const HlslSource &source, CompiledShader &out, std::string &errors);

// Parses one tiny shader per stage in this process, once, so glslang's built-in symbol tables
// exist before the compiles that need them: the compiler child runs it on a thread of its own
// beside its first request.
void warmUpCompiler();

// "file: " for messages that have no line of their own, or nothing for an unnamed source.
std::string messagePrefix(const char *fileName);

// Steps of compileHlsl, exposed for the tests.
bool stageFromProfile(const char *profile, ShaderStage &stage);
// On success `errors` holds the front end's warnings.
bool hlslToSpirv(const HlslSource &source, ShaderStage stage, std::vector<uint32_t> &spirv, std::string &errors);
// `source` is the HLSL text, read for the packoffset placements the SPIR-V does not keep.
bool spirvToShader(ShaderStage stage, std::vector<uint32_t> spirv, CompiledShader &out, std::string &errors,
                   std::string_view source = {});

// Puts `declarations` before the GLSL's main and `statements` wherever the stage's outputs are
// complete: before each EmitVertex of a geometry stage, at the end of main for the others.
// False when the code has no main.
bool addToEachVertex(std::string &glsl, ShaderStage stage, const std::string &declarations,
                     const std::string &statements);

}  // namespace zd::d3d10
