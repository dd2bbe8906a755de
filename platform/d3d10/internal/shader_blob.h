// What the layer's "compiled code" holds. D3DX10CompileFromMemory produces it, the device's
// Create*Shader and CreateInputLayout consume it, and D3D10ReflectShader reads its reflection part.
// It carries the SPIR-V (the real compiled program, kept for reflection and debugging) and the GLSL
// that SPIRV-Cross made from it, already remapped so the OpenGL device can bind Direct3D slots.
//
// Binding conventions the compiler and the device share (one GL binding space per program, so each
// stage gets its own range and a vertex and a pixel program never collide in a pipeline):
//   - texture units: stage base kTextureUnitBase[stage] + index into `textures`;
//   - constant buffers: one std140 uniform block per slot. Its layout is GL's, not Direct3D's, so
//     each block carries the runs that copy the Direct3D-packed bytes of the bound buffer (the
//     offsets reflection reports) to where the GLSL reads them; the device picks the binding;
//   - stage-to-stage varyings: a vertex or geometry stage writes its outputs at consecutive
//     locations in declaration order; a geometry or pixel stage's inputs read locations named
//     ZD_IN_<k> in the GLSL, which the device defines when the stages meet, by semantic name and
//     index, as Direct3D links them (see `inputs`);
//   - vertex inputs: locations listed in `inputs`, matched by CreateInputLayout by semantic.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zd::d3d10 {

enum class ShaderStage : uint8_t { Vertex = 0, Geometry = 1, Pixel = 2 };

inline constexpr uint32_t kTextureUnitBase[3] = {0, 16, 32};

// One GL sampler uniform, made by combining a texture slot with a sampler slot.
// A texel buffer's unit reads through the uniform <uniformName>_range: the view's first element
// within the GL buffer texture and its element count, which the device sets; a texture unit
// whose size the code queries has it with y 1 when a view is bound, 0 when none is.
inline constexpr const char *kBufferRangeSuffix = "_range";

struct CombinedTexture {
    std::string uniformName;  // the sampler uniform in `glsl`
    uint32_t textureSlot;     // register(tN)
    int32_t samplerSlot;      // register(sN); -1 where the texture is only read with Load
    uint32_t unit;            // GL texture unit (already offset by the stage base)
};

// Bytes copied from the bound Direct3D buffer into the GL block: `size` bytes from `d3dOffset` to
// `glOffset`. Neighbouring pieces that keep the same distance are one run.
struct ConstantRun {
    uint32_t d3dOffset;
    uint32_t glOffset;
    uint32_t size;
};

// One constant buffer slot as the GLSL sees it.
struct ConstantBlock {
    uint32_t slot;            // register(bN)
    std::string uniformName;  // the uniform block's name in `glsl`
    uint32_t glSize;          // bytes of the std140 block
    std::vector<ConstantRun> runs;
};

inline constexpr uint32_t kNoLinearCopy = 0xffffffffu;

// A vertex input or a stage output, by Direct3D semantic.
struct Signature {
    std::string semanticName;    // upper case as the compiler reports it, without the index: "TEXCOORD"
    uint32_t semanticIndex;      // 1 for TEXCOORD1
    uint32_t location;           // GL location (the default one for a geometry or pixel input)
    uint32_t locationCount = 1;  // locations taken: one per matrix column and array element,
                                 // which Direct3D names with consecutive semantic indices
    uint32_t componentCount;     // 1 to 4
    uint32_t componentType;      // D3D10_REGISTER_COMPONENT_TYPE: 1 uint, 2 sint, 3 float
    // Screen-linear (noperspective) interpolation through a perspective copy (Quirks.h:
    // kNoPerspectiveIsNaNOnClippedTriangles): on an output declared noperspective, the location
    // of its copy multiplied by the clip-space w; on a pixel input, whether it is noperspective.
    uint32_t linearCopy = kNoLinearCopy;
    uint32_t noPerspective = 0;
};

// Reflection, in Direct3D's terms.
struct ReflectedVariable {
    std::string name;
    uint32_t startOffset;
    uint32_t size;
};
struct ReflectedConstantBuffer {
    std::string name;  // "$Globals" for the global block, as Direct3D names it
    uint32_t size;     // bytes, rounded up to 16
    uint32_t slot;
    std::vector<ReflectedVariable> variables;
};
struct ReflectedResource {
    std::string name;
    uint32_t type;  // D3D10_SHADER_INPUT_TYPE: D3D10_SIT_CBUFFER, D3D10_SIT_TEXTURE, D3D10_SIT_SAMPLER
    uint32_t bindPoint;
    uint32_t bindCount;
    uint32_t dimension;  // D3D10_SRV_DIMENSION for textures, 0 otherwise
};

struct CompiledShader {
    ShaderStage stage = ShaderStage::Vertex;
    std::string glsl;             // GLSL 450 for glCreateShaderProgramv
    std::vector<uint32_t> spirv;  // the compiler's SPIR-V
    std::vector<CombinedTexture> textures;
    std::vector<ConstantBlock> constantBlocks;
    std::vector<Signature> inputs;  // vertex stage: the input signature; geometry and pixel
                                    // stages: the varyings read, input k at ZD_IN_<k>
    std::vector<Signature> outputs;
    std::vector<ReflectedConstantBuffer> constantBuffers;
    std::vector<ReflectedResource> resources;  // bound resources, ordered as Direct3D lists them
};

// The blob's bytes are this record serialised; parse fails (returns false) on anything that is not.
std::vector<uint8_t> serializeCompiledShader(const CompiledShader &shader);
bool parseCompiledShader(const void *data, size_t size, CompiledShader &out);

// The input signature blob of D3D10GetInputSignatureBlob: the vertex stage's `inputs` alone.
std::vector<uint8_t> serializeInputSignature(const std::vector<Signature> &inputs);
bool parseInputSignature(const void *data, size_t size, std::vector<Signature> &out);

}  // namespace zd::d3d10
