// SPIR-V to GLSL 450 for the OpenGL device (Quirks.h: kGlSpirvRendersZeros), with the remapping
// that lets it bind Direct3D slots: varyings placed by semantic (Quirks.h:
// kVaryingLocationsFollowDeclarationOrder), textures combined with their samplers into per-stage
// texture units, constant buffers flattened into vec4 arrays the device fills with the buffer's
// bytes as they are.
#include <array>
#include <unordered_map>

#include <spirv_cross/spirv_glsl.hpp>

#include "HlslCompiler.h"
#include "Semantics.h"
#include "SpirvReflection.h"

namespace zd::d3d10 {
namespace {

// Locations one varying occupies: a matrix takes one per column, an array one per element. A
// geometry stage's inputs carry an outer per-vertex array that does not count.
uint32_t locationCount(const spirv_cross::SPIRType &type, bool perVertexArray) {
    uint32_t n = type.columns ? type.columns : 1;
    size_t dims = type.array.size();
    if (perVertexArray && dims > 0) --dims;  // SPIRV-Cross keeps the outermost size last
    for (size_t i = 0; i < dims; ++i) n *= type.array[i] ? type.array[i] : 1;
    return n;
}

bool isInteger(const spirv_cross::SPIRType &type) {
    return type.basetype == spirv_cross::SPIRType::Int || type.basetype == spirv_cross::SPIRType::UInt;
}

class Placer {
public:
    explicit Placer(std::string &errors) : errors(errors) {}
    bool place(spirv_cross::CompilerGLSL &c, const spirv_cross::Resource &r, bool pixelOutput,
               bool perVertexArray) {
        Signature sig;
        if (!signatureOf(c, r, sig)) {
            errors += "error: '" + r.name + "' has no semantic\n";
            return false;
        }
        uint32_t location = pixelOutput ? sig.semanticIndex : varyingLocation(sig.semanticName, sig.semanticIndex);
        if (pixelOutput && sig.semanticName != "SV_TARGET") {
            errors += "error: pixel output semantic '" + sig.semanticName + "' is not supported\n";
            return false;
        }
        uint32_t count = locationCount(c.get_type(r.type_id), perVertexArray);
        if (location + count > kVaryingLocationCount) {
            errors += "error: semantic " + sig.semanticName + std::to_string(sig.semanticIndex) +
                      " does not fit in the available varying locations\n";
            return false;
        }
        const std::string semantic = sig.semanticName + std::to_string(sig.semanticIndex);
        for (uint32_t i = location; i < location + count; ++i) {
            if (!holder[i].empty()) {
                errors += "error: semantics " + holder[i] + " and " + semantic +
                          " need the same varying location " + std::to_string(i) +
                          "; use TEXCOORDn semantics for one of them\n";
                return false;
            }
            holder[i] = semantic;
        }
        c.set_decoration(r.id, spv::DecorationLocation, location);
        return true;
    }

private:
    std::array<std::string, kVaryingLocationCount> holder;  // semantic at each location
    std::string &errors;
};

bool placeVaryings(spirv_cross::CompilerGLSL &c, ShaderStage stage, std::string &errors) {
    const spirv_cross::ShaderResources res = c.get_shader_resources();
    if (stage != ShaderStage::Vertex) {
        Placer inputs(errors);
        for (const spirv_cross::Resource &r : res.stage_inputs) {
            if (!inputs.place(c, r, false, stage == ShaderStage::Geometry)) return false;
            // GL refuses interpolated integers; Direct3D never interpolates them either.
            if (stage == ShaderStage::Pixel && isInteger(c.get_type(r.type_id)))
                c.set_decoration(r.id, spv::DecorationFlat);
        }
    }
    Placer outputs(errors);
    for (const spirv_cross::Resource &r : res.stage_outputs)
        if (!outputs.place(c, r, stage == ShaderStage::Pixel, false)) return false;
    return true;
}

// Each (texture, sampler) pair the code samples with becomes one GL sampler uniform on its own
// unit; Load-only textures pair with the dummy sampler and texel buffers get a unit of their own.
bool bindTextures(spirv_cross::CompilerGLSL &c, ShaderStage stage, CompiledShader &out, std::string &errors) {
    const spirv_cross::ShaderResources res = c.get_shader_resources();
    std::unordered_map<uint32_t, uint32_t> textureSlot, samplerSlot;
    std::vector<spirv_cross::ID> texelBuffers;
    for (const spirv_cross::Resource &r : res.separate_images) {
        textureSlot[r.id] = c.get_decoration(r.id, spv::DecorationBinding) - kSpirvTextureBase;
        if (c.get_type(r.type_id).image.dim == spv::DimBuffer) texelBuffers.push_back(r.id);
    }
    for (const spirv_cross::Resource &r : res.separate_samplers)
        samplerSlot[r.id] = c.get_decoration(r.id, spv::DecorationBinding) - kSpirvSamplerBase;

    const spirv_cross::VariableID dummy = c.build_dummy_sampler_for_combined_images();
    c.build_combined_image_samplers();
    const uint32_t base = kTextureUnitBase[uint32_t(stage)];
    auto addUnit = [&](spirv_cross::ID id, uint32_t texture, int32_t sampler) {
        CombinedTexture t;
        t.uniformName = "zd_texture" + std::to_string(out.textures.size());
        t.textureSlot = texture;
        t.samplerSlot = sampler;
        t.unit = base + uint32_t(out.textures.size());
        c.set_name(id, t.uniformName);
        c.set_decoration(id, spv::DecorationBinding, t.unit);
        out.textures.push_back(std::move(t));
    };
    for (const spirv_cross::CombinedImageSampler &pair : c.get_combined_image_samplers()) {
        auto sampler = samplerSlot.find(pair.sampler_id);
        int32_t samplerValue = (pair.sampler_id == dummy || sampler == samplerSlot.end()) ? -1 : int32_t(sampler->second);
        addUnit(pair.combined_id, textureSlot[pair.image_id], samplerValue);
    }
    for (spirv_cross::ID id : texelBuffers) addUnit(id, textureSlot[id], -1);
    if (out.textures.size() > kTextureUnitsPerStage) {
        errors += "error: the stage samples " + std::to_string(out.textures.size()) +
                  " texture and sampler pairs; at most " + std::to_string(kTextureUnitsPerStage) + " fit\n";
        return false;
    }
    return true;
}

// The one scalar type of every member of a block, looking into structs; Unknown when they differ.
spirv_cross::SPIRType::BaseType scalarTypeOf(const spirv_cross::CompilerGLSL &c, const spirv_cross::SPIRType &type) {
    if (type.basetype != spirv_cross::SPIRType::Struct) return type.basetype;
    auto common = spirv_cross::SPIRType::Unknown;
    for (spirv_cross::TypeID member : type.member_types) {
        auto t = scalarTypeOf(c, c.get_type(member));
        if (common != spirv_cross::SPIRType::Unknown && t != common) return spirv_cross::SPIRType::Unknown;
        common = t;
    }
    return common;
}

// A flattened block is one array of a single vector type, so its members must share one scalar
// type; that type tells the device which glProgramUniform4*v fills it.
bool flattenConstantBuffers(spirv_cross::CompilerGLSL &c, CompiledShader &out, std::string &errors) {
    const spirv_cross::ShaderResources res = c.get_shader_resources();
    for (const spirv_cross::Resource &r : res.uniform_buffers) {
        ConstantBlock block;
        switch (scalarTypeOf(c, c.get_type(r.base_type_id))) {
        case spirv_cross::SPIRType::Float: block.componentType = 3; break;
        case spirv_cross::SPIRType::Int: block.componentType = 2; break;
        case spirv_cross::SPIRType::UInt: block.componentType = 1; break;
        default:
        {
            std::string name = c.get_name(r.base_type_id);
            errors += "error: constant buffer '" + (name == "$Global" ? "$Globals" : name) +
                      "' mixes variables of different scalar types (for example int and float); "
                      "keep them in separate constant buffers\n";
            return false;
        }
        }
        block.slot = c.get_decoration(r.id, spv::DecorationBinding) - kSpirvConstantBufferBase;
        block.uniformName = "zd_cb" + std::to_string(block.slot);
        const spirv_cross::SPIRType &type = c.get_type(r.base_type_id);
        block.vec4Count = (uint32_t(c.get_declared_struct_size(type)) + 15u) / 16u;
        // The flattened uniform takes the block's type name; naming both keeps it predictable.
        c.set_name(r.id, block.uniformName);
        c.set_name(r.base_type_id, block.uniformName);
        c.flatten_buffer_block(r.id);
        out.constantBlocks.push_back(std::move(block));
    }
    return true;
}

}  // namespace

bool spirvToShader(ShaderStage stage, std::vector<uint32_t> spirv, CompiledShader &out, std::string &errors) {
    spirv_cross::CompilerGLSL c(spirv);
    spirv_cross::CompilerGLSL::Options options = c.get_common_options();
    options.version = 450;
    options.es = false;
    options.vulkan_semantics = false;
    // Each stage becomes its own separable program; GL then wants gl_PerVertex redeclared.
    options.separate_shader_objects = true;
    c.set_common_options(options);

    out.stage = stage;
    if (!placeVaryings(c, stage, errors) || !reflectSpirv(c, out, errors) || !bindTextures(c, stage, out, errors))
        return false;
    if (!flattenConstantBuffers(c, out, errors)) return false;
    out.glsl = c.compile();
    out.spirv = std::move(spirv);
    return true;
}

}  // namespace zd::d3d10
