// Shader stages as separable GL programs made from the GLSL in the compiled blob, and input
// layouts as vertex array objects, matched by semantic against the vertex stage's inputs.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>

#include "Device.h"
#include "HlslCompiler.h"
#include "Semantics.h"
#include "StreamOutput.h"

namespace zd::d3d10::gl {
namespace {

const char *kStageNames[3] = {"vertex", "geometry", "pixel"};

// A downstream input's location byte: the location, and whether a noperspective input reads the
// upstream's perspective copy there (Quirks.h: kNoPerspectiveIsNaNOnClippedTriangles).
constexpr uint8_t kLocationMask = 0x3f, kReadsLinearCopy = 0x80;

// The blob comes from outside the device: every slot and unit it names must be in range. Says
// which rule failed, or returns null.
const char *blobFault(const CompiledShader &s) {
    for (const auto &t : s.textures)
        if (t.unit >= static_cast<uint32_t>(kTextureUnits) ||
            t.textureSlot >= D3D10_COMMONSHADER_INPUT_RESOURCE_SLOT_COUNT ||
            t.samplerSlot >= static_cast<int32_t>(D3D10_COMMONSHADER_SAMPLER_SLOT_COUNT) || t.samplerSlot < -1)
            return "a texture slot or unit out of range";
    for (const auto &b : s.constantBlocks) {
        if (b.slot >= D3D10_COMMONSHADER_CONSTANT_BUFFER_API_SLOT_COUNT || b.glSize == 0 || b.glSize % 16 != 0 ||
            b.glSize > 4096 * 16)
            return "a constant buffer slot or size out of range";
        for (const auto &r : b.runs)
            if (r.glOffset > b.glSize || r.size > b.glSize - r.glOffset || r.d3dOffset > 4096 * 16)
                return "a constant buffer copy run out of range";
    }
    // Vertex inputs are attributes (16 of them); other stages' inputs are varyings.
    const uint32_t limit = s.stage == ShaderStage::Vertex ? 16 : kVaryingLocationCount;
    if (s.inputs.size() > limit) return "more inputs than locations";
    for (const auto &i : s.inputs)
        if (i.location >= limit || i.locationCount > limit - i.location || i.componentCount < 1 || i.componentCount > 4)
            return "an input location out of range";
    for (const auto &o : s.outputs)
        if (o.location >= kVaryingLocationCount || o.locationCount > kVaryingLocationCount - o.location ||
            (o.linearCopy != kNoLinearCopy && o.linearCopy >= kVaryingLocationCount))
            return "an output location out of range";
    return nullptr;
}

// Links the stage's GLSL with its inputs at `locations` (one per input; null for a vertex stage)
// and points its samplers and uniform blocks at the units and bindings the device chose.
GLuint linkProgram(const Program &p, const uint8_t *locations, const char *call, const std::string *code = nullptr) {
    static const GLenum types[3] = {GL_VERTEX_SHADER, GL_GEOMETRY_SHADER, GL_FRAGMENT_SHADER};
    const std::string &glsl = code ? *code : p.shader.glsl;
    const size_t body = glsl.find('\n') + 1;  // after "#version 450"
    std::string defines;
    for (size_t k = 0; locations && k < p.shader.inputs.size(); ++k) {
        defines += "#define ZD_IN_" + std::to_string(k) + " " + std::to_string(locations[k] & kLocationMask) + "\n";
        if (locations[k] & kReadsLinearCopy) defines += "#define ZD_NP_" + std::to_string(k) + "\n";
    }
    const std::string version = glsl.substr(0, body);
    const char *sources[3] = {version.c_str(), defines.c_str(), glsl.c_str() + body};
    const GLuint name = ZGL(objects, glCreateShaderProgramv)(types[static_cast<int>(p.shader.stage)], 3, sources);
    GLint linked = GL_FALSE;
    if (name) ZGL(queries, glGetProgramiv)(name, GL_LINK_STATUS, &linked);
    if (!linked) {
        char log[2048] = {};
        if (name) ZGL(queries, glGetProgramInfoLog)(name, sizeof log, nullptr, log);
        size_t n = std::strlen(log);
        while (n > 0 && std::isspace(static_cast<unsigned char>(log[n - 1]))) log[--n] = 0;  // the line ends here
        if (name) ZGL(objects, glDeleteProgram)(name);
        static_cast<void>(refuse(call, "GL refused the program: %s", log));
        return 0;
    }
    // Samplers read the units the compiler chose, whatever the GLSL says.
    for (const auto &t : p.shader.textures) {
        GLint location = ZGL(queries, glGetUniformLocation)(name, t.uniformName.c_str());
        if (location >= 0) ZGL(objects, glProgramUniform1i)(name, location, static_cast<GLint>(t.unit));
    }
    for (size_t i = 0; i < p.shader.constantBlocks.size(); ++i) {
        const GLuint index = ZGL(queries, glGetUniformBlockIndex)(name, p.shader.constantBlocks[i].uniformName.c_str());
        if (index != GL_INVALID_INDEX) ZGL(objects, glUniformBlockBinding)(name, index, p.blocks[i].binding);
    }
    return name;
}

// The size of the gl_ClipDistance array the stage's GLSL declares ("float gl_ClipDistance[3];").
uint32_t clipDistanceCount(const std::string &glsl) {
    const std::string name = "gl_ClipDistance[";
    for (size_t at = glsl.find(name); at != std::string::npos; at = glsl.find(name, at + 1)) {
        uint32_t n = 0;
        size_t i = at + name.size();
        for (; i < glsl.size() && std::isdigit(static_cast<unsigned char>(glsl[i])) && n < 100; ++i)
            n = n * 10 + uint32_t(glsl[i] - '0');
        if (i < glsl.size() && glsl[i] == ']' && i + 1 < glsl.size() && glsl[i + 1] == ';' && n > 0)
            return std::min<uint32_t>(n, 8);
    }
    return 0;
}

// A stream-output declaration as CreateGeometryShaderWithStreamOutput is given it.
struct Declaration {
    const D3D10_SO_DECLARATION_ENTRY *entries;
    UINT count, stride;
};

// The declaration read against the stage's outputs into p.streamOut, and the stage's code made
// to stream it. A vertex stage's code gives a pass-through stage: it keeps only the outputs the
// declaration is checked against, and links nothing itself (the bound vertex stage streams).
HRESULT readStreamOutput(const char *call, const Declaration &d, Program &p) {
    auto so = std::make_shared<StreamOutput>();
    GLint components = 0;
    ZGL(queries, glGetIntegerv)(GL_MAX_TRANSFORM_FEEDBACK_INTERLEAVED_COMPONENTS, &components);
    const std::string why = readDeclaration(p.shader, d.entries, d.count, d.stride, components, *so);
    if (!why.empty()) return refuse(call, "%s", why.c_str());
    so->passThrough = p.shader.stage == ShaderStage::Vertex;
    if (!so->passThrough) {
        so->primitive = emittedPrimitive(p.shader.glsl);
        if (so->primitive == kNoDrawMode) return refuse(call, "the geometry stage's output primitive is not known");
        if (!addStreamOutputs(p.shader, *so, p.shader.glsl))
            return refuse(call, "the stage's code has no place for the declaration's outputs");
    } else {
        p.shader.textures.clear();
        p.shader.constantBlocks.clear();
        p.shader.inputs.clear();
    }
    p.streamOut = std::move(so);
    return S_OK;
}

HRESULT makeProgram(const char *call, Device *device, const void *code, SIZE_T size, ShaderStage stage, Program &p,
                    const Declaration *declaration = nullptr) {
    if (!code) return refuse(call, "no code");
    if (!parseCompiledShader(code, size, p.shader))
        return refuse(call, "the bytes are not compiled code of this layer");
    if (p.shader.stage != stage && !(declaration && p.shader.stage == ShaderStage::Vertex))
        return refuse(call, "the code is a %s stage's", kStageNames[static_cast<int>(p.shader.stage)]);
    if (const char *fault = blobFault(p.shader)) return refuse(call, "the code names %s", fault);
    if (declaration) {
        if (HRESULT hr = readStreamOutput(call, *declaration, p); FAILED(hr)) return hr;
        if (p.streamOut->passThrough) return S_OK;
    }
    p.blocks.resize(p.shader.constantBlocks.size());
    for (size_t i = 0; i < p.blocks.size(); ++i) {
        ProgramBlock &b = p.blocks[i];
        b.bytes.assign(p.shader.constantBlocks[i].glSize, 0);
        b.binding = device->allocateUniformBinding(stage);
        ZGL(objects, glCreateBuffers)(1, &b.buffer);
        ZGL(objects, glNamedBufferStorage)(b.buffer, b.bytes.size(), b.bytes.data(), GL_DYNAMIC_STORAGE_BIT);
    }
    uint8_t locations[kVaryingLocationCount];
    for (size_t k = 0; k < p.shader.inputs.size(); ++k) locations[k] = uint8_t(p.shader.inputs[k].location);
    p.clipDistances = stage == ShaderStage::Pixel ? 0 : clipDistanceCount(p.shader.glsl);
    if (stage == ShaderStage::Pixel) {
        p.targetMask = 0;
        for (const Signature &o : p.shader.outputs)
            for (uint32_t r = o.location; r < o.location + o.locationCount && r < 8; ++r) p.targetMask |= 1u << r;
    }
    p.name = linkProgram(p, stage == ShaderStage::Vertex ? nullptr : locations, call);
    return p.name ? S_OK : E_INVALIDARG;
}

template <class T, class I>
HRESULT createShader(const char *call, Device *device, const void *code, SIZE_T size, ShaderStage stage, I **out,
                     const Declaration *declaration = nullptr) {
    if (out) *out = nullptr;
    auto *shader = new T(device);
    HRESULT hr = makeProgram(call, device, code, size, stage, shader->program, declaration);
    if (FAILED(hr)) {
        // Code from the compiler's cache that this device does not take is compiled afresh (and
        // the cache entry replaced), so a damaged or outdated entry costs one start, not all.
        const std::vector<uint8_t> fresh = recompileRefusedShader(code, size);
        if (!fresh.empty()) {
            std::fprintf(stderr, "%s: the shader cache's record was refused; compiled afresh\n", call);
            shader->Release();
            shader = new T(device);
            hr = makeProgram(call, device, fresh.data(), fresh.size(), stage, shader->program, declaration);
        }
    }
    if (FAILED(hr) || !out) {
        shader->Release();
        return FAILED(hr) ? hr : S_FALSE;
    }
    *out = shader;
    return S_OK;
}

// The vertex stage's inputs that the input assembler makes itself; any other name, SV_Position
// among them, is read from the input layout.
bool isSystemValue(const std::string &name) {
    return strcasecmp(name.c_str(), "SV_VERTEXID") == 0 || strcasecmp(name.c_str(), "SV_INSTANCEID") == 0;
}

constexpr const char *kLayoutCall = "CreateInputLayout";
constexpr UINT kMaxElements = 16;

// Each element's vertex format and byte offset in its slot; a refusal for the first element that
// breaks a rule.
HRESULT readElements(const D3D10_INPUT_ELEMENT_DESC *elements, UINT count, UINT (&offsets)[kMaxElements],
                     VertexFormatInfo (&formats)[kMaxElements]) {
    UINT nextOffset[16] = {};
    for (UINT i = 0; i < count; ++i) {
        const auto &e = elements[i];
        formats[i] = vertexFormat(e.Format);
        if (!e.SemanticName) return refuse(kLayoutCall, "element %u has no SemanticName", i);
        if (formats[i].size == 0)
            return refuse(kLayoutCall, "element %u: Format %d is no vertex format", i, int(e.Format));
        if (e.InputSlot >= 16) return refuse(kLayoutCall, "element %u: InputSlot %u is above 15", i, e.InputSlot);
        if (e.InputSlotClass != D3D10_INPUT_PER_VERTEX_DATA && e.InputSlotClass != D3D10_INPUT_PER_INSTANCE_DATA)
            return refuse(kLayoutCall, "element %u: InputSlotClass is neither per vertex nor per instance", i);
        if (e.InputSlotClass == D3D10_INPUT_PER_VERTEX_DATA && e.InstanceDataStepRate != 0)
            return refuse(kLayoutCall, "element %u: per-vertex data needs an InstanceDataStepRate of 0", i);
        const bool appended = e.AlignedByteOffset == D3D10_APPEND_ALIGNED_ELEMENT;
        offsets[i] = appended ? nextOffset[e.InputSlot] : e.AlignedByteOffset;
        if (offsets[i] > 2047) return refuse(kLayoutCall, "element %u: offset %u is above 2047", i, offsets[i]);
        nextOffset[e.InputSlot] = offsets[i] + formats[i].bytes;
    }
    return S_OK;
}

// Every attribute the vertex stage reads needs an element of the same semantic and class of type:
// an input array or matrix reads one attribute per element, under consecutive semantic indices.
// Fills `attributes` (location, element) or a refusal names the input.
struct Attribute {
    GLuint location;
    UINT element;
};
HRESULT matchInputs(const std::vector<Signature> &inputs, const D3D10_INPUT_ELEMENT_DESC *elements, UINT count,
                    const VertexFormatInfo (&formats)[kMaxElements], std::vector<Attribute> &attributes) {
    if (inputs.size() > 16) return refuse(kLayoutCall, "the vertex stage reads more than 16 inputs");
    for (const Signature &in : inputs) {
        if (isSystemValue(in.semanticName)) continue;
        if (in.location >= 16 || in.locationCount > 16 - in.location)
            return refuse(kLayoutCall, "input %s%u has location %u, above 15", in.semanticName.c_str(),
                          in.semanticIndex, in.location + in.locationCount - 1);
        for (uint32_t j = 0; j < in.locationCount; ++j) {
            int match = -1;
            for (UINT i = 0; i < count && match < 0; ++i)
                if (elements[i].SemanticIndex == in.semanticIndex + j &&
                    strcasecmp(elements[i].SemanticName, in.semanticName.c_str()) == 0)
                    match = static_cast<int>(i);
            if (match < 0)
                return refuse(kLayoutCall, "no element gives the vertex stage's input %s%u", in.semanticName.c_str(),
                              in.semanticIndex + j);
            // Integer data may feed a float input (it arrives as its bits, as the element stores
            // them); float data cannot feed an integer input.
            const bool integerInput = in.componentType == 1 || in.componentType == 2;
            if (integerInput && !formats[match].integer)
                return refuse(kLayoutCall, "element %d gives %s values to the %s input %s%u", match,
                              formats[match].integer ? "integer" : "float", integerInput ? "integer" : "float",
                              in.semanticName.c_str(), in.semanticIndex + j);
            attributes.push_back({in.location + j, UINT(match)});
        }
    }
    return S_OK;
}

// The locations at which `p`'s inputs find what `upstream` writes, by semantic name and index
// as Direct3D links stages. An input nothing upstream writes reads a location no output uses.
void matchVaryings(const Program &p, const Program &upstream, uint8_t *locations) {
    uint64_t taken = 0;
    for (const Signature &o : upstream.shader.outputs) {
        for (uint32_t j = 0; j < o.locationCount; ++j) taken |= uint64_t(1) << (o.location + j);
        if (o.linearCopy != kNoLinearCopy) taken |= uint64_t(1) << o.linearCopy;
    }
    for (size_t k = 0; k < p.shader.inputs.size(); ++k) {
        const Signature &in = p.shader.inputs[k];
        // Where upstream writes semantic index `index` of the input's name, or -1.
        auto locationOf = [&](uint32_t index, const Signature **writer) {
            for (const Signature &o : upstream.shader.outputs)
                if (o.semanticName == in.semanticName && o.semanticIndex <= index &&
                    index < o.semanticIndex + o.locationCount) {
                    *writer = &o;
                    return int(o.location + (index - o.semanticIndex));
                }
            return -1;
        };
        const Signature *writer = nullptr;
        int found = locationOf(in.semanticIndex, &writer);
        // An input array reads consecutive locations: its elements must lie so upstream (they do
        // when one array or consecutive outputs write them).
        for (uint32_t j = 1; found >= 0 && j < in.locationCount; ++j) {
            const Signature *next = nullptr;
            if (locationOf(in.semanticIndex + j, &next) != found + int(j)) found = -1;
        }
        if (found >= 0 && in.noPerspective && writer->linearCopy != kNoLinearCopy &&
            writer->semanticIndex == in.semanticIndex && in.locationCount == 1)
            found = int(writer->linearCopy | kReadsLinearCopy);
        if (found < 0) {
            uint32_t free = kVaryingLocationCount - in.locationCount;
            while (free > 0 && (taken >> free) & ((uint64_t(1) << in.locationCount) - 1)) --free;
            found = int(free);
            for (uint32_t j = 0; j < in.locationCount; ++j) taken |= uint64_t(1) << (free + j);
        }
        locations[k] = uint8_t(found);
    }
}

const char *stageName(ShaderStage stage) {
    return stage == ShaderStage::Vertex ? "vertex" : stage == ShaderStage::Geometry ? "geometry" : "pixel";
}

// An input nothing upstream writes, or writes with another type or fewer components, reads
// undefined values: a linkage error Direct3D's debug layer names at the draw. The draw goes on,
// as it does there; the first such input of a pairing is named once, when the stages first meet.
void reportLinkage(const Program &p, const Program &upstream) {
    static const char *const kTypes[] = {"unknown", "uint", "int", "float"};
    auto typeName = [](uint32_t t) { return kTypes[t < 4 ? t : 0]; };
    for (const Signature &in : p.shader.inputs) {
        const Signature *writer = nullptr;
        for (const Signature &o : upstream.shader.outputs)
            if (o.semanticName == in.semanticName && o.semanticIndex <= in.semanticIndex &&
                in.semanticIndex < o.semanticIndex + o.locationCount)
                writer = &o;
        const char *reader = stageName(p.shader.stage), *writes = stageName(upstream.shader.stage);
        const std::string semantic = in.semanticName + std::to_string(in.semanticIndex);
        if (!writer) {
            refuse("Draw",
                   "%s shader - %s shader linkage error: the %s shader reads %s, which the %s shader does not write",
                   writes, reader, reader, semantic.c_str(), writes);
        } else if (writer->componentType != in.componentType) {
            refuse("Draw", "%s shader - %s shader linkage error: %s is %s in the %s shader and %s in the %s shader",
                   writes, reader, semantic.c_str(), typeName(writer->componentType), writes,
                   typeName(in.componentType), reader);
        } else if (writer->componentCount < in.componentCount) {
            refuse("Draw",
                   "%s shader - %s shader linkage error: the %s shader reads %u components of %s, the %s shader "
                   "writes %u",
                   writes, reader, reader, in.componentCount, semantic.c_str(), writes, writer->componentCount);
        } else {
            continue;
        }
        return;
    }
}

}  // namespace

static_assert(sizeof(ProgramVariant::locations) == kVaryingLocationCount, "one location per varying a stage reads");

GLuint Device::linkedProgram(Program &p, const Program *upstream) {
    if (!upstream || p.shader.inputs.empty()) return p.name;
    if (p.linkedUpstream == upstream->id) return p.linkedName;
    uint8_t locations[kVaryingLocationCount] = {};
    matchVaryings(p, *upstream, locations);
    if (std::find(p.linkageReported.begin(), p.linkageReported.end(), upstream->id) == p.linkageReported.end()) {
        p.linkageReported.push_back(upstream->id);
        reportLinkage(p, *upstream);
    }
    GLuint name = p.name;
    bool asCompiled = true;
    for (size_t k = 0; k < p.shader.inputs.size(); ++k) asCompiled &= locations[k] == p.shader.inputs[k].location;
    if (!asCompiled) {
        name = 0;
        for (const ProgramVariant &v : p.variants)
            if (std::memcmp(v.locations, locations, p.shader.inputs.size()) == 0) name = v.name;
        if (!name) {
            ProgramVariant v;
            std::memcpy(v.locations, locations, sizeof v.locations);
            v.name = linkProgram(p, locations, "Draw");
            if (!v.name) return 0;
            name = v.name;
            p.variants.push_back(v);
        }
    }
    p.linkedUpstream = upstream->id;
    p.linkedName = name;
    return name;
}

GLuint Device::linkStageProgram(const Program &p, const std::string &glsl, const char *call) {
    return linkProgram(p, nullptr, call, &glsl);
}

GLuint Device::allocateUniformBinding(ShaderStage stage) {
    GLuint &next = nextUniformBinding_[static_cast<int>(stage)];
    const GLuint binding = static_cast<GLuint>(stage) * uniformBindingsPerStage_ + next;
    next = (next + 1) % uniformBindingsPerStage_;
    return binding;
}

static void releaseProgram(Device *device, Program &p) {
    if (p.streamOut)
        for (StreamOutput::VertexVariant &v : p.streamOut->vertexVariants) {
            if (!v.name) continue;
            device->forgetProgram(v.name);
            ZGL(objects, glDeleteProgram)(v.name);
            v.name = 0;
        }
    for (ProgramVariant &v : p.variants) {
        device->forgetProgram(v.name);
        ZGL(objects, glDeleteProgram)(v.name);
    }
    p.variants.clear();
    if (p.name) {
        device->forgetProgram(p.name);
        ZGL(objects, glDeleteProgram)(p.name);
    }
    p.name = 0;
    for (ProgramBlock &b : p.blocks) {
        if (!b.buffer) continue;
        device->forgetUniformBuffer(b.buffer);
        ZGL(objects, glDeleteBuffers)(1, &b.buffer);
        b.buffer = 0;
    }
}

template <class Interface>
void ShaderObject<Interface>::releaseGl() {
    releaseProgram(this->device, program);
}
template class ShaderObject<ID3D10VertexShader>;
template class ShaderObject<ID3D10GeometryShader>;
template class ShaderObject<ID3D10PixelShader>;

HRESULT Device::CreateVertexShader(const void *code, SIZE_T size, ID3D10VertexShader **out) {
    countD3dCall();
    return createShader<VertexShader>("CreateVertexShader", this, code, size, ShaderStage::Vertex, out);
}

HRESULT Device::CreateGeometryShader(const void *code, SIZE_T size, ID3D10GeometryShader **out) {
    countD3dCall();
    return createShader<GeometryShader>("CreateGeometryShader", this, code, size, ShaderStage::Geometry, out);
}

HRESULT Device::CreateGeometryShaderWithStreamOutput(const void *code, SIZE_T size,
                                                     const D3D10_SO_DECLARATION_ENTRY *entries, UINT count, UINT stride,
                                                     ID3D10GeometryShader **out) {
    countD3dCall();
    const Declaration declaration{entries, count, stride};
    return createShader<GeometryShader>("CreateGeometryShaderWithStreamOutput", this, code, size, ShaderStage::Geometry,
                                        out, &declaration);
}

HRESULT Device::CreatePixelShader(const void *code, SIZE_T size, ID3D10PixelShader **out) {
    countD3dCall();
    return createShader<PixelShader>("CreatePixelShader", this, code, size, ShaderStage::Pixel, out);
}

HRESULT Device::CreateInputLayout(const D3D10_INPUT_ELEMENT_DESC *elements, UINT count_, const void *code, SIZE_T size,
                                  ID3D10InputLayout **out) {
    countD3dCall();
    if (out) *out = nullptr;
    if (!code) return refuse(kLayoutCall, "no shader code");
    if (count_ > kMaxElements) return refuse(kLayoutCall, "NumElements %u is above 16", count_);
    if (count_ && !elements) return refuse(kLayoutCall, "no elements");
    // The signature blob of D3D10GetInputSignatureBlob, or the vertex stage's compiled code.
    std::vector<Signature> inputs;
    if (!parseInputSignature(code, size, inputs)) {
        CompiledShader shader;
        if (!parseCompiledShader(code, size, shader) || shader.stage != ShaderStage::Vertex)
            return refuse(kLayoutCall, "the code is neither an input signature nor a vertex stage");
        inputs = std::move(shader.inputs);
    }
    UINT offsets[kMaxElements] = {};
    VertexFormatInfo formats[kMaxElements];
    if (HRESULT hr = readElements(elements, count_, offsets, formats); FAILED(hr)) return hr;
    std::vector<Attribute> attributes;
    if (HRESULT hr = matchInputs(inputs, elements, count_, formats, attributes); FAILED(hr)) return hr;
    if (!out) return S_FALSE;
    auto *layout = new InputLayout(this);
    ZGL(objects, glCreateVertexArrays)(1, &layout->vao);
    for (const Attribute &a : attributes) {
        const auto &e = elements[a.element];
        const VertexFormatInfo &f = formats[a.element];
        const GLuint location = a.location;
        ZGL(objects, glEnableVertexArrayAttrib)(layout->vao, location);
        if (f.integer)
            ZGL(objects, glVertexArrayAttribIFormat)(layout->vao, location, f.size, f.type, offsets[a.element]);
        else ZGL(objects, glVertexArrayAttribFormat)
        (layout->vao, location, f.size, f.type, f.normalized, offsets[a.element]);
        ZGL(objects, glVertexArrayAttribBinding)(layout->vao, location, e.InputSlot);
        // A per-instance element with a step rate of 0 is read at the first instance for every
        // instance; GL's divisor 0 would make it per vertex, so the largest divisor stands for it.
        if (e.InputSlotClass == D3D10_INPUT_PER_INSTANCE_DATA) ZGL(objects, glVertexArrayBindingDivisor)
        (layout->vao, e.InputSlot, e.InstanceDataStepRate ? e.InstanceDataStepRate : 0xffffffffu);
        layout->slotMask |= 1u << e.InputSlot;
    }
    *out = layout;
    return S_OK;
}

void InputLayout::releaseGl() {
    if (vao) {
        device->forgetVertexArray(vao);
        ZGL(objects, glDeleteVertexArrays)(1, &vao);
    }
    vao = 0;
}

}  // namespace zd::d3d10::gl
