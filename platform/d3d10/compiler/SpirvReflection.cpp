// Reflection of a stage's SPIR-V in Direct3D's terms: constant buffers with their variables at the
// offsets the SPIR-V gives them (those are what the GLSL reads, so they are the truth the device
// writes by), bound resources with Direct3D slot numbers, and the signatures by semantic.
#include "SpirvReflection.h"

#include <algorithm>

#include "HlslCompiler.h"
#include "Semantics.h"

namespace zd::d3d10 {
namespace {

// Direct3D 10 enumeration values the record stores.
constexpr uint32_t kInputCbuffer = 0, kInputTexture = 2, kInputSampler = 3;
// signatureOf stores 0 for a base type that is none of these three.
constexpr uint32_t kComponentUint = 1, kComponentSint = 2, kComponentFloat = 3;

// Constant buffers are sized in whole 16-byte registers: 68 becomes 80, while 64 and 0 stay as
// they are.
uint32_t roundUp16(uint32_t n) { return (n + 15u) & ~15u; }

// Multiplies all dimensions, so [3][2] gives 6 and a non-array gives 1. A dimension of size 0, as
// an unsized array has, counts as 1 so that the product does not collapse to 0.
uint32_t arrayElements(const spirv_cross::SPIRType &type) {
    uint32_t n = 1;
    for (uint32_t size : type.array) n *= size ? size : 1;
    return n;
}

// D3D10_SRV_DIMENSION of a texture type.
uint32_t srvDimension(const spirv_cross::SPIRType &type) {
    const auto &image = type.image;
    // For 1D, 2D and multisampled 2D textures the array form is the plain value plus one:
    // Texture2D is 4 and Texture2DArray 5. An unlisted dimension gives 0.
    switch (image.dim) {
    case spv::DimBuffer: return 1;
    case spv::Dim1D: return image.arrayed ? 3 : 2;
    case spv::Dim2D:
        if (image.ms) return image.arrayed ? 7 : 6;
        return image.arrayed ? 5 : 4;
    case spv::Dim3D: return 8;
    case spv::DimCube: return 9;
    default: return 0;
    }
}

// Turns a SPIR-V binding back into a Direct3D register number. Each kind of resource has its own
// range of bindings starting at `base`; with a base of 32 and a count of 16, binding 35 would be
// slot 3 and binding 48 would be refused. On failure `slot` is not written.
bool slotOf(const spirv_cross::Compiler &compiler, spirv_cross::ID id, unsigned base, unsigned count, const char *what,
            const std::string &name, uint32_t &slot, std::string &errors) {
    uint32_t binding = compiler.get_decoration(id, spv::DecorationBinding);
    // The test against `base` must come first: the subtraction is unsigned and would wrap for a
    // smaller binding.
    if (binding < base || binding - base >= count) {
        errors += "error: " + std::string(what) + " '" + name + "' is bound outside the " + std::to_string(count) +
                  " slots of its kind\n";
        return false;
    }
    slot = binding - base;
    return true;
}

bool reflectConstantBuffers(const spirv_cross::Compiler &compiler, const spirv_cross::ShaderResources &res,
                            CompiledShader &out, std::string &errors) {
    for (const spirv_cross::Resource &r : res.uniform_buffers) {
        ReflectedConstantBuffer cb;
        // The block's type carries the name from the HLSL source; the resource's own name serves
        // only when the type has none.
        cb.name = compiler.get_name(r.base_type_id);
        if (cb.name.empty()) cb.name = r.name;
        // Direct3D's name for the buffer that collects loose globals is "$Globals", and
        // applications look it up by that name.
        if (cb.name == "$Global") cb.name = "$Globals";
        if (!slotOf(compiler, r.id, kSpirvConstantBufferBase, kConstantBufferSlotCount, "constant buffer", cb.name,
                    cb.slot, errors))
            return false;
        const spirv_cross::SPIRType &type = compiler.get_type(r.base_type_id);
        // Sizes and offsets here are the front end's; the back end replaces them by Direct3D's.
        cb.size = roundUp16(uint32_t(compiler.get_declared_struct_size(type)));
        // Members are taken in declaration order, and the index `i` is the key to the name, the
        // offset and the size alike.
        for (uint32_t i = 0; i < type.member_types.size(); ++i) {
            ReflectedVariable v;
            v.name = compiler.get_member_name(r.base_type_id, i);
            v.startOffset = compiler.type_struct_member_offset(type, i);
            v.size = uint32_t(compiler.get_declared_struct_member_size(type, i));
            cb.variables.push_back(std::move(v));
        }
        out.constantBuffers.push_back(std::move(cb));
    }
    // Reflection order is slot order: the renderer binds its i-th buffer to slot i.
    std::stable_sort(out.constantBuffers.begin(), out.constantBuffers.end(),
                     [](const auto &a, const auto &b) { return a.slot < b.slot; });
    // After the sort, buffers with equal slots are neighbours, so comparing each with the one
    // before finds every clash.
    for (size_t i = 1; i < out.constantBuffers.size(); ++i)
        if (out.constantBuffers[i - 1].slot == out.constantBuffers[i].slot) {
            errors += "error: constant buffers '" + out.constantBuffers[i - 1].name + "' and '" +
                      out.constantBuffers[i].name + "' overlap at register b" +
                      std::to_string(out.constantBuffers[i].slot) + "\n";
            return false;
        }
    return true;
}

// Two resources of one kind cannot share a slot, as Direct3D's compiler says: the second would
// replace the first. `list` is sorted by slot.
bool slotsDistinct(const std::vector<ReflectedResource> &list, const char *what, char registerClass,
                   std::string &errors) {
    for (size_t i = 1; i < list.size(); ++i) {
        const ReflectedResource &a = list[i - 1], &b = list[i];
        // An array takes bindCount consecutive registers. A four-element array at t0 ends before
        // t4, so a neighbour at t3 is refused (4 > 3) and one at t4 is accepted. Since the list is
        // sorted, checking neighbours is enough.
        if (a.bindPoint + std::max<uint32_t>(a.bindCount, 1) > b.bindPoint) {
            errors += "error: " + std::string(what) + "s '" + a.name + "' and '" + b.name + "' overlap at register " +
                      registerClass + std::to_string(b.bindPoint) + "\n";
            return false;
        }
    }
    return true;
}

// Samplers, then textures, then constant buffers, each by slot: the order Direct3D lists them.
bool reflectResources(const spirv_cross::Compiler &compiler, const spirv_cross::ShaderResources &res,
                      CompiledShader &out, std::string &errors) {
    // Both kinds are collected locally because each must be sorted and checked on its own: s0 and
    // t0 may coexist. `out.resources` is assigned only when all checks have passed.
    std::vector<ReflectedResource> samplers, textures;
    for (const spirv_cross::Resource &r : res.separate_samplers) {
        ReflectedResource s{r.name, kInputSampler, 0, arrayElements(compiler.get_type(r.type_id)), 0};
        if (!slotOf(compiler, r.id, kSpirvSamplerBase, kSamplerSlotCount, "sampler", r.name, s.bindPoint, errors))
            return false;
        samplers.push_back(std::move(s));
    }
    // Textures separate from their sampler and combined ones share the same registers, so they go
    // into one list and are checked against each other.
    for (const auto *list : {&res.separate_images, &res.sampled_images}) {
        for (const spirv_cross::Resource &r : *list) {
            const spirv_cross::SPIRType &type = compiler.get_type(r.type_id);
            ReflectedResource t{r.name, kInputTexture, 0, arrayElements(type), srvDimension(type)};
            if (!slotOf(compiler, r.id, kSpirvTextureBase, kTextureSlotCount, "texture", r.name, t.bindPoint, errors))
                return false;
            textures.push_back(std::move(t));
        }
    }
    if (!res.storage_buffers.empty() || !res.storage_images.empty()) {
        errors += "error: read-write resources are not available to these shader profiles\n";
        return false;
    }
    auto bySlot = [](const ReflectedResource &a, const ReflectedResource &b) { return a.bindPoint < b.bindPoint; };
    std::stable_sort(samplers.begin(), samplers.end(), bySlot);
    std::stable_sort(textures.begin(), textures.end(), bySlot);
    if (!slotsDistinct(samplers, "sampler", 's', errors) || !slotsDistinct(textures, "texture", 't', errors))
        return false;
    out.resources = std::move(samplers);
    out.resources.insert(out.resources.end(), textures.begin(), textures.end());
    // Reads the buffers that reflectConstantBuffers has already put in slot order, so that
    // function must run first. Each takes one slot and has no texture dimension.
    for (const ReflectedConstantBuffer &cb : out.constantBuffers)
        out.resources.push_back({cb.name, kInputCbuffer, cb.slot, 1, 0});
    return true;
}

}  // namespace

// Counts the locations an input or output takes: one per matrix column, times the array sizes. A
// float4x4 takes 4 and an array of three takes 12. With `perVertexArray` the outermost dimension
// counts vertices instead of locations and is left out.
uint32_t locationCount(const spirv_cross::SPIRType &type, bool perVertexArray) {
    uint32_t n = type.columns ? type.columns : 1;
    size_t dims = type.array.size();
    if (perVertexArray && dims > 0) --dims;  // SPIRV-Cross keeps the outermost size last
    for (size_t i = 0; i < dims; ++i) n *= type.array[i] ? type.array[i] : 1;
    return n;
}

// Gives entries that share a semantic name and index consecutive indices in list order: three
// entries of TEXCOORD1 become 1, 2 and 3. The list must already be in location order for the
// numbers to follow the locations.
void numberSplitElements(std::vector<Signature> &list) {
    // Comparisons use the indices as they were before any change. Against the updated ones, the
    // third of three equal entries would find only one match and get the same index as the second.
    std::vector<uint32_t> original(list.size());
    for (size_t i = 0; i < list.size(); ++i) original[i] = list[i].semanticIndex;
    for (size_t i = 0; i < list.size(); ++i) {
        uint32_t repeats = 0;
        for (size_t j = 0; j < i; ++j)
            if (original[j] == original[i] && list[j].semanticName == list[i].semanticName) ++repeats;
        list[i].semanticIndex += repeats;
    }
}

bool signatureOf(const spirv_cross::Compiler &compiler, const spirv_cross::Resource &r, Signature &sig) {
    // A variable without an HLSL semantic has no place in a Direct3D signature; false tells the
    // caller to skip it and is not an error.
    if (!compiler.has_decoration(r.id, spv::DecorationHlslSemanticGOOGLE)) return false;
    splitSemantic(compiler.get_decoration_string(r.id, spv::DecorationHlslSemanticGOOGLE), sig.semanticName,
                  sig.semanticIndex);
    const spirv_cross::SPIRType &type = compiler.get_type(r.type_id);
    sig.location = compiler.get_decoration(r.id, spv::DecorationLocation);
    // The size of one column or element; the number of locations is kept separately in
    // `locationCount`.
    sig.componentCount = type.vecsize;
    switch (type.basetype) {
    case spirv_cross::SPIRType::UInt: sig.componentType = kComponentUint; break;
    case spirv_cross::SPIRType::Int: sig.componentType = kComponentSint; break;
    case spirv_cross::SPIRType::Float: sig.componentType = kComponentFloat; break;
    default: sig.componentType = 0; break;
    }
    return true;
}

// `out.stage` must be set before the call, since it decides how inputs are numbered. On failure
// `out` may already hold the constant buffers, so it should not be used.
bool reflectSpirv(const spirv_cross::Compiler &compiler, CompiledShader &out, std::string &errors) {
    const spirv_cross::ShaderResources res = compiler.get_shader_resources();
    if (!reflectConstantBuffers(compiler, res, out, errors) || !reflectResources(compiler, res, out, errors))
        return false;
    for (const spirv_cross::Resource &r : res.stage_inputs) {
        Signature sig;
        if (signatureOf(compiler, r, sig)) out.inputs.push_back(std::move(sig));
    }
    // Location order is what numberSplitElements needs below, and SPIRV-Cross does not promise it.
    std::sort(out.inputs.begin(), out.inputs.end(),
              [](const Signature &a, const Signature &b) { return a.location < b.location; });
    if (out.stage == ShaderStage::Vertex) {
        // A vertex input array or matrix reads one attribute per element, under consecutive
        // semantic indices.
        for (Signature &sig : out.inputs) {
            // The signature does not keep the resource's id, so its type is found again through
            // the location. An absent decoration reads as 0, hence the has_decoration test:
            // without it an input with no location would match the one at location 0.
            for (const spirv_cross::Resource &r : res.stage_inputs)
                if (compiler.get_decoration(r.id, spv::DecorationLocation) == sig.location &&
                    compiler.has_decoration(r.id, spv::DecorationLocation))
                    sig.locationCount = locationCount(compiler.get_type(r.type_id), false);
        }
        numberSplitElements(out.inputs);
    }
    // Outputs keep the order in which SPIRV-Cross lists them, and their semantic indices are not
    // renumbered.
    for (const spirv_cross::Resource &r : res.stage_outputs) {
        Signature sig;
        if (signatureOf(compiler, r, sig)) out.outputs.push_back(std::move(sig));
    }
    return true;
}

}  // namespace zd::d3d10
