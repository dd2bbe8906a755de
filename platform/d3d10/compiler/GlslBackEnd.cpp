// SPIR-V to GLSL 450 for the OpenGL device (Quirks.h: kGlSpirvRendersZeros), with the remapping
// that lets it bind Direct3D slots: varyings at locations the device links by semantic (Quirks.h:
// kVaryingLocationsFollowDeclarationOrder), textures combined with their samplers into per-stage
// texture units, constant buffers as std140 uniform blocks filled by copy runs.
#include <algorithm>
#include <cctype>
#include <unordered_map>

#include <spirv_cross/spirv_glsl.hpp>

#include "HlslCompiler.h"
#include "Quirks.h"
#include "ConstantLayout.h"
#include "Semantics.h"
#include "SpirvReflection.h"

namespace zd::d3d10 {
namespace {

bool isInteger(const spirv_cross::SPIRType &type) {
    return type.basetype == spirv_cross::SPIRType::Int || type.basetype == spirv_cross::SPIRType::UInt;
}

std::string semanticText(const Signature &sig) { return sig.semanticName + std::to_string(sig.semanticIndex); }

// A semantic names one register of a stage's signature: two variables of a stage cannot share
// one (a matrix or array takes its rows under consecutive indices), as Direct3D's compiler says.
bool semanticsDistinct(const std::vector<Signature> &list, const char *what, std::string &errors) {
    for (size_t i = 0; i < list.size(); ++i)
        for (size_t j = 0; j < i; ++j) {
            const Signature &a = list[i], &b = list[j];
            if (a.semanticName == b.semanticName && a.semanticIndex < b.semanticIndex + b.locationCount &&
                b.semanticIndex < a.semanticIndex + a.locationCount) {
                const uint32_t index = std::max(a.semanticIndex, b.semanticIndex);
                errors += "error: " + std::string(what) + " semantic " + a.semanticName + std::to_string(index) +
                          " is used twice\n";
                return false;
            }
        }
    return true;
}

// A float scalar or vector varying declared noperspective, which gets a perspective copy
// (Quirks.h: kNoPerspectiveIsNaNOnClippedTriangles).
bool linearCopyFits(const spirv_cross::CompilerGLSL &c, const spirv_cross::Resource &r) {
    const spirv_cross::SPIRType &type = c.get_type(r.type_id);
    return quirks::kNoPerspectiveIsNaNOnClippedTriangles && c.has_decoration(r.id, spv::DecorationNoPerspective) &&
           type.basetype == spirv_cross::SPIRType::Float && type.array.empty() && type.columns <= 1;
}

const char *glslFloatType(uint32_t components) {
    static const char *const kNames[] = {"float", "float", "vec2", "vec3", "vec4"};
    return kNames[std::min<uint32_t>(components, 4)];
}

// Stage-to-stage varyings take consecutive locations in declaration order, so any semantic
// fits as long as the stage's varyings fit in the locations GL offers. A geometry or pixel
// stage's inputs are named zd_in_<k> so their locations can be given when the stages meet.
bool placeVaryings(spirv_cross::CompilerGLSL &c, ShaderStage stage, CompiledShader &out, std::string &errors) {
    const spirv_cross::ShaderResources res = c.get_shader_resources();
    auto builtIn = [&](const spirv_cross::Resource &r) { return c.has_decoration(r.id, spv::DecorationBuiltIn); };
    out.outputs.clear();
    if (stage != ShaderStage::Vertex) {
        out.inputs.clear();
        uint32_t next = 0;
        for (const spirv_cross::Resource &r : res.stage_inputs) {
            if (builtIn(r)) continue;
            Signature sig;
            if (!signatureOf(c, r, sig)) {
                errors += "error: input '" + r.name + "' has no semantic\n";
                return false;
            }
            sig.location = next;
            sig.locationCount = locationCount(c.get_type(r.type_id), stage == ShaderStage::Geometry);
            next += sig.locationCount;
            if (next > kVaryingLocationCount) {
                errors += "error: input " + semanticText(sig) + " does not fit: a stage reads at most " +
                          std::to_string(kVaryingLocationCount) + " varying vectors\n";
                return false;
            }
            c.set_decoration(r.id, spv::DecorationLocation, sig.location);
            c.set_name(r.id, "zd_in_" + std::to_string(out.inputs.size()));
            // GL refuses interpolated integers; Direct3D never interpolates them either.
            if (stage == ShaderStage::Pixel && isInteger(c.get_type(r.type_id)))
                c.set_decoration(r.id, spv::DecorationFlat);
            if (stage == ShaderStage::Pixel && linearCopyFits(c, r)) sig.noPerspective = 1;
            out.inputs.push_back(std::move(sig));
        }
        numberSplitElements(out.inputs);
    }
    uint32_t next = 0;
    for (const spirv_cross::Resource &r : res.stage_outputs) {
        if (builtIn(r)) continue;
        Signature sig;
        if (!signatureOf(c, r, sig)) {
            errors += "error: output '" + r.name + "' has no semantic\n";
            return false;
        }
        sig.locationCount = locationCount(c.get_type(r.type_id), false);
        if (stage == ShaderStage::Pixel) {
            if (sig.semanticName != "SV_TARGET") {
                errors += "error: pixel output semantic '" + sig.semanticName + "' is not supported\n";
                return false;
            }
            sig.location = sig.semanticIndex;
        } else {
            sig.location = next;
            next += sig.locationCount;
            if (next > kVaryingLocationCount) {
                errors += "error: output " + semanticText(sig) + " does not fit: a stage writes at most " +
                          std::to_string(kVaryingLocationCount) + " varying vectors\n";
                return false;
            }
        }
        c.set_decoration(r.id, spv::DecorationLocation, sig.location);
        if (stage != ShaderStage::Pixel && linearCopyFits(c, r)) {
            sig.linearCopy = 0;  // placed after the outputs
            c.set_name(r.id, "zd_out_" + std::to_string(out.outputs.size()));
        }
        out.outputs.push_back(std::move(sig));
    }
    for (size_t j = 0; j < out.outputs.size(); ++j) {
        Signature &sig = out.outputs[j];
        if (sig.linearCopy == kNoLinearCopy) continue;
        if (next + 1 > kVaryingLocationCount) {
            errors += "error: output " + semanticText(sig) +
                      " is noperspective and its copy does not fit: a stage "
                      "writes at most " +
                      std::to_string(kVaryingLocationCount) + " varying vectors\n";
            return false;
        }
        sig.linearCopy = next++;
    }
    numberSplitElements(out.outputs);
    return (stage == ShaderStage::Vertex || semanticsDistinct(out.inputs, "input", errors)) &&
           semanticsDistinct(out.outputs, "output", errors);
}

// Each noperspective output zd_out_<j> is written once more, times the clip-space w, into
// zd_linear_<j> at its copy's location: at the end of a vertex stage, before each EmitVertex of
// a geometry stage.
bool addLinearCopies(std::string &glsl, ShaderStage stage, const std::vector<Signature> &outputs, std::string &errors) {
    std::string declarations, copies;
    for (size_t j = 0; j < outputs.size(); ++j) {
        if (outputs[j].linearCopy == kNoLinearCopy) continue;
        const std::string n = std::to_string(j);
        declarations += "layout(location = " + std::to_string(outputs[j].linearCopy) + ") out " +
                        glslFloatType(outputs[j].componentCount) + " zd_linear_" + n + ";\n";
        copies += "zd_linear_" + n + " = zd_out_" + n + " * gl_Position.w; ";
    }
    if (copies.empty()) return true;
    if (addToEachVertex(glsl, stage, declarations, copies)) return true;
    errors += "error: internal: the generated code has no main to copy noperspective outputs in\n";
    return false;
}

}  // namespace

bool addToEachVertex(std::string &glsl, ShaderStage stage, const std::string &declarations,
                     const std::string &statements) {
    const size_t main = glsl.find("\nvoid main()");
    const size_t end = glsl.rfind('}');
    if (main == std::string::npos || end == std::string::npos || end < main) return false;
    if (stage == ShaderStage::Geometry) {
        const std::string emit = "EmitVertex();";
        for (size_t at = glsl.find(emit, main); at != std::string::npos; at = glsl.find(emit, at)) {
            glsl.insert(at, statements);
            at += statements.size() + emit.size();
        }
    } else {
        glsl.insert(end, "    " + statements + "\n");
    }
    glsl.insert(main + 1, declarations);
    return true;
}

namespace {

// Direct3D clamps the depth a pixel stage writes to the viewport's depth range, as it does the
// rasterised depth; GL clamps it to [0, 1] only. The range is GL's depth range, which the
// device sets from the viewport.
bool clampWrittenDepth(std::string &glsl, std::string &errors) {
    if (glsl.find("gl_FragDepth") == std::string::npos) return true;
    const std::string clamp =
        "gl_FragDepth = clamp(gl_FragDepth, min(gl_DepthRange.near, gl_DepthRange.far), "
        "max(gl_DepthRange.near, gl_DepthRange.far));";
    if (addToEachVertex(glsl, ShaderStage::Pixel, "", clamp)) return true;
    errors += "error: internal: the generated code has no main to clamp the written depth in\n";
    return false;
}

// A geometry stage's clip and cull distance inputs come out of the GLSL back end as
// gl_ClipDistance[vertex][k] with the input block sized by the vertex count; GL reads them as
// gl_in[vertex].gl_ClipDistance[k] from a block sized by the distances each vertex has.
void fixGeometryDistanceInputs(spirv_cross::CompilerGLSL &c, std::string &glsl) {
    for (const spirv_cross::BuiltInResource &r : c.get_shader_resources().builtin_inputs) {
        const spv::BuiltIn builtIn = r.builtin;
        if (builtIn != spv::BuiltInClipDistance && builtIn != spv::BuiltInCullDistance) continue;
        // A loose variable of type float[distances][vertices] (the outermost size last).
        const spirv_cross::SPIRType &type = c.get_type(r.value_type_id);
        if (type.array.size() != 2 || c.has_decoration(r.resource.id, spv::DecorationBlock) ||
            c.get_type(r.resource.base_type_id).basetype == spirv_cross::SPIRType::Struct)
            continue;
        const std::string name = builtIn == spv::BuiltInClipDistance ? "gl_ClipDistance" : "gl_CullDistance";
        // The block's declaration, "float gl_ClipDistance[3];" inside "in gl_PerVertex".
        const size_t block = glsl.find("in gl_PerVertex");
        const size_t blockEnd = block == std::string::npos ? block : glsl.find("} gl_in[]", block);
        const size_t declared = block == std::string::npos ? block : glsl.find(name + "[", block);
        if (declared != std::string::npos && declared < blockEnd) {
            const size_t open = declared + name.size(), close = glsl.find(']', open);
            glsl.replace(open + 1, close - open - 1, std::to_string(type.array[0]));
        }
        // Reads after the block: name[a][b] -> gl_in[a].name[b], brackets balanced.
        for (size_t at = glsl.find(name + "[", blockEnd); at != std::string::npos; at = glsl.find(name + "[", at + 1)) {
            if (at > 0 && (glsl[at - 1] == '.' || std::isalnum(static_cast<unsigned char>(glsl[at - 1])))) continue;
            size_t i = at + name.size(), firstEnd = 0;
            int depth = 0;
            for (; i < glsl.size(); ++i) {
                depth += glsl[i] == '[' ? 1 : glsl[i] == ']' ? -1 : 0;
                if (depth == 0) break;
            }
            firstEnd = i;
            if (firstEnd + 1 >= glsl.size() || glsl[firstEnd + 1] != '[') continue;  // a write: one index
            const std::string vertex = glsl.substr(at + name.size() + 1, firstEnd - at - name.size() - 1);
            glsl.replace(at, firstEnd + 1 - at, "gl_in[" + vertex + "]." + name);
        }
    }
}

// The declarations of zd_in_<k> read location ZD_IN_<k>, a macro the device defines. A
// noperspective input reads the upstream stage's perspective copy instead where the device
// defines ZD_NP_<k>.
bool templateInputLocations(std::string &glsl, const std::vector<Signature> &inputs, std::string &errors) {
    const size_t inputCount = inputs.size();
    for (size_t k = 0; k < inputCount; ++k) {
        const std::string name = " zd_in_" + std::to_string(k);
        size_t at = std::string::npos;
        for (size_t p = glsl.find(name); p != std::string::npos; p = glsl.find(name, p + 1)) {
            const char after = glsl[p + name.size()];
            if (after == ';' || after == '[') {
                at = p;
                break;
            }
        }
        const size_t line = at == std::string::npos ? at : glsl.rfind('\n', at) + 1;
        const std::string prefix = "layout(location = ";
        if (at == std::string::npos || glsl.compare(line, prefix.size(), prefix) != 0) {
            errors += "error: internal: input " + std::to_string(k) + " not found in the generated code\n";
            return false;
        }
        const size_t digits = line + prefix.size();
        const size_t close = glsl.find(')', digits);
        const std::string n = std::to_string(k);
        glsl.replace(digits, close - digits, "ZD_IN_" + n);
        if (!inputs[k].noPerspective) continue;
        const size_t lineEnd = glsl.find('\n', line);
        const std::string declaration = glsl.substr(line, lineEnd - line);
        const std::string qualifier = "noperspective ";
        const size_t q = declaration.find(qualifier);
        if (q == std::string::npos) continue;
        std::string perspective = declaration;
        perspective.erase(q, qualifier.size());
        perspective.replace(perspective.rfind(" zd_in_" + n), n.size() + 7, " zd_in_" + n + "_w");
        glsl.replace(line, lineEnd - line,
                     "#ifdef ZD_NP_" + n + "\n" + perspective + "\n#define zd_in_" + n + " (zd_in_" + n +
                         "_w * gl_FragCoord.w)\n#else\n" + declaration + "\n#endif");
    }
    return true;
}

// Each (texture, sampler) pair the code samples with becomes one GL sampler uniform on its own
// unit; Load-only textures pair with the dummy sampler and texel buffers get a unit of their own,
// whose uniform names are added to `bufferUnits`.
bool bindTextures(spirv_cross::CompilerGLSL &c, ShaderStage stage, CompiledShader &out,
                  std::vector<std::string> &bufferUnits, std::string &errors) {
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
        int32_t samplerValue =
            (pair.sampler_id == dummy || sampler == samplerSlot.end()) ? -1 : int32_t(sampler->second);
        addUnit(pair.combined_id, textureSlot[pair.image_id], samplerValue);
    }
    for (spirv_cross::ID id : texelBuffers) {
        addUnit(id, textureSlot[id], -1);
        bufferUnits.push_back(out.textures.back().uniformName);
    }
    if (out.textures.size() > kTextureUnitsPerStage) {
        errors += "error: the stage samples " + std::to_string(out.textures.size()) +
                  " texture and sampler pairs; at most " + std::to_string(kTextureUnitsPerStage) + " fit\n";
        return false;
    }
    return true;
}

// A texel buffer's reads go through the element range of the view bound (the device sets
// <unit>_range: x the view's first element within the GL buffer texture, which starts at an
// offset GL can take, y its element count; 0 elements for none bound). Direct3D reads 0 in every
// component outside the elements, where GL's texelFetch is undefined (llvmpipe gives alpha 1),
// and GetDimensions answers the count. A texture unit that GetDimensions queries has the uniform
// too, with y 1 when a view is bound and 0 when none is.
constexpr const char *kBufferLoads[] = {
    "vec4 zd_bufferLoad(samplerBuffer b, ivec2 r, int i) { return uint(i) < uint(r.y) ? texelFetch(b, r.x + i) : "
    "vec4(0.0); }",
    "ivec4 zd_bufferLoad(isamplerBuffer b, ivec2 r, int i) { return uint(i) < uint(r.y) ? texelFetch(b, r.x + i) : "
    "ivec4(0); }",
    "uvec4 zd_bufferLoad(usamplerBuffer b, ivec2 r, int i) { return uint(i) < uint(r.y) ? texelFetch(b, r.x + i) : "
    "uvec4(0u); }",
};

void replaceAll(std::string &text, const std::string &from, const std::string &to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// Each call of `function` on the unit `name` becomes (<name>_range.y * call): GetDimensions of
// a texture answers 0 where no view is bound (the unit then holds a 1 x 1 texture of zeros).
// Whether any was found.
bool scaleQueries(std::string &glsl, const std::string &function, const std::string &name) {
    const std::string call = function + "(" + name, scale = "(" + name + kBufferRangeSuffix + ".y * ";
    bool found = false;
    for (size_t at = glsl.find(call); at != std::string::npos; at = glsl.find(call, at + 1)) {
        const char next = glsl[at + call.size()];
        if (next != ',' && next != ')') continue;  // another unit whose name starts alike
        size_t end = at + function.size();
        for (int depth = 0; end < glsl.size(); ++end) {
            depth += glsl[end] == '(' ? 1 : glsl[end] == ')' ? -1 : 0;
            if (depth == 0) break;
        }
        if (end == glsl.size()) return found;
        glsl.insert(end + 1, ")");
        glsl.insert(at, scale);
        at += scale.size();
        found = true;
    }
    return found;
}

bool readViewsInRange(std::string &glsl, const std::vector<CombinedTexture> &units,
                      const std::vector<std::string> &bufferUnits, std::string &errors) {
    const std::string version = "#version 450\n";
    if (glsl.compare(0, version.size(), version) != 0) {
        errors += "error: internal: the generated code does not start with its version\n";
        return false;
    }
    std::string declarations;
    if (!bufferUnits.empty())
        for (const char *line : kBufferLoads) declarations += std::string(line) + "\n";
    for (const std::string &name : bufferUnits) {
        const std::string range = name + kBufferRangeSuffix;
        declarations += "uniform ivec2 " + range + ";\n";
        replaceAll(glsl, "texelFetch(" + name + ", ", "zd_bufferLoad(" + name + ", " + range + ", ");
        replaceAll(glsl, "textureSize(" + name + ")", range + ".y");
    }
    for (const CombinedTexture &t : units) {
        if (std::find(bufferUnits.begin(), bufferUnits.end(), t.uniformName) != bufferUnits.end()) continue;
        bool queried = false;
        for (const char *function : {"textureSize", "textureQueryLevels", "textureSamples"})
            queried = scaleQueries(glsl, function, t.uniformName) || queried;
        if (queried) declarations += "uniform ivec2 " + t.uniformName + kBufferRangeSuffix + ";\n";
    }
    glsl.insert(version.size(), declarations);
    return true;
}

// Every constant buffer becomes a std140 uniform block of its own name; the reflection of its
// variables is replaced by their Direct3D offsets (ConstantLayout.cpp).
bool layOutConstantBuffers(spirv_cross::CompilerGLSL &c, const PackOffsets &packOffsets, CompiledShader &out,
                           std::string &errors) {
    const spirv_cross::ShaderResources res = c.get_shader_resources();
    for (const spirv_cross::Resource &r : res.uniform_buffers) {
        const uint32_t slot = c.get_decoration(r.id, spv::DecorationBinding) - kSpirvConstantBufferBase;
        BlockLayout layout;
        if (!layOutConstantBlock(c, r.base_type_id, packOffsets, layout, errors)) return false;
        ReflectedConstantBuffer *reflected = nullptr;
        for (ReflectedConstantBuffer &cb : out.constantBuffers)
            if (cb.slot == slot) reflected = &cb;
        if (!reflected) continue;
        if (layout.d3dSize > kConstantBufferMaxBytes) {
            errors += "error: constant buffer '" + reflected->name + "' holds " + std::to_string(layout.d3dSize) +
                      " bytes; at most " + std::to_string(kConstantBufferMaxBytes) + " fit\n";
            return false;
        }
        if (layout.glSize > kConstantBufferMaxBytes) {
            errors += "error: constant buffer '" + reflected->name + "' needs " + std::to_string(layout.glSize) +
                      " bytes as a GL block; at most " + std::to_string(kConstantBufferMaxBytes) + " fit\n";
            return false;
        }
        reflected->size = std::max<uint32_t>(16, (layout.d3dSize + 15u) & ~15u);
        reflected->variables = std::move(layout.variables);
        ConstantBlock block;
        block.slot = slot;
        block.uniformName = "zd_cb" + std::to_string(slot);
        block.glSize = layout.glSize;
        block.runs = std::move(layout.runs);
        c.set_name(r.base_type_id, block.uniformName);
        // The device binds each block where it likes (glUniformBlockBinding).
        c.unset_decoration(r.id, spv::DecorationBinding);
        c.set_name(r.id, block.uniformName + "_data");
        out.constantBlocks.push_back(std::move(block));
    }
    return true;
}

}  // namespace

bool spirvToShader(ShaderStage stage, std::vector<uint32_t> spirv, CompiledShader &out, std::string &errors,
                   std::string_view source) {
    const PackOffsets packOffsets = findPackOffsets(source);
    spirv_cross::CompilerGLSL c(spirv);
    spirv_cross::CompilerGLSL::Options options = c.get_common_options();
    options.version = 450;
    options.es = false;
    options.vulkan_semantics = false;
    // Each stage becomes its own separable program; GL then wants gl_PerVertex redeclared.
    options.separate_shader_objects = true;
    // SV_InstanceID counts the instances of the draw from 0, whatever its StartInstanceLocation:
    // GL's gl_InstanceID, without the base instance the Vulkan-style index would add.
    options.vertex.support_nonzero_base_instance = false;
    c.set_common_options(options);

    out.stage = stage;
    std::vector<std::string> bufferUnits;
    if (!reflectSpirv(c, out, errors) || !placeVaryings(c, stage, out, errors) ||
        !bindTextures(c, stage, out, bufferUnits, errors) || !layOutConstantBuffers(c, packOffsets, out, errors))
        return false;
    out.glsl = c.compile();
    if (!readViewsInRange(out.glsl, out.textures, bufferUnits, errors)) return false;
    if (stage != ShaderStage::Vertex && !templateInputLocations(out.glsl, out.inputs, errors)) return false;
    if (stage != ShaderStage::Pixel && !addLinearCopies(out.glsl, stage, out.outputs, errors)) return false;
    if (stage == ShaderStage::Geometry) fixGeometryDistanceInputs(c, out.glsl);
    if (stage == ShaderStage::Pixel && !clampWrittenDepth(out.glsl, errors)) return false;
    out.spirv = std::move(spirv);
    return true;
}

}  // namespace zd::d3d10
