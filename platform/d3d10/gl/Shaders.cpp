// Shader stages as separable GL programs made from the GLSL in the compiled blob, and input
// layouts as vertex array objects, matched by semantic against the vertex stage's inputs.
#include <cctype>
#include <cstring>
#include <strings.h>

#include "Device.h"

namespace zd::d3d10::gl {
namespace {

const char *kStageNames[3] = {"vertex", "geometry", "pixel"};

// The blob comes from outside the device: every slot and unit it names must be in range.
bool slotsInRange(const CompiledShader &s) {
    for (const auto &t : s.textures)
        if (t.unit >= static_cast<uint32_t>(kTextureUnits) || t.textureSlot >= D3D10_COMMONSHADER_INPUT_RESOURCE_SLOT_COUNT ||
            t.samplerSlot >= static_cast<int32_t>(D3D10_COMMONSHADER_SAMPLER_SLOT_COUNT) || t.samplerSlot < -1)
            return false;
    for (const auto &b : s.constantBlocks)
        if (b.slot >= D3D10_COMMONSHADER_CONSTANT_BUFFER_API_SLOT_COUNT || b.vec4Count > 4096) return false;
    for (const auto &i : s.inputs)
        if (i.location >= 16 || i.componentCount < 1 || i.componentCount > 4) return false;
    return true;
}

HRESULT makeProgram(const char *call, const void *code, SIZE_T size, ShaderStage stage, Program &p) {
    if (!code) return refuse(call, "no code");
    if (!parseCompiledShader(code, size, p.shader))
        return refuse(call, "the bytes are not compiled code of this layer");
    if (p.shader.stage != stage)
        return refuse(call, "the code is a %s stage's", kStageNames[static_cast<int>(p.shader.stage)]);
    if (!slotsInRange(p.shader)) return refuse(call, "the code names a slot, unit or location out of range");
    // The compiler's GLSL, not its SPIR-V (Quirks.h: kGlSpirvRendersZeros).
    static const GLenum types[3] = {GL_VERTEX_SHADER, GL_GEOMETRY_SHADER, GL_FRAGMENT_SHADER};
    const char *source = p.shader.glsl.c_str();
    p.name = ZGL(objects, glCreateShaderProgramv)(types[static_cast<int>(stage)], 1, &source);
    GLint linked = GL_FALSE;
    if (p.name) ZGL(queries, glGetProgramiv)(p.name, GL_LINK_STATUS, &linked);
    if (!linked) {
        if (p.name) {
            char log[2048] = {};
            ZGL(queries, glGetProgramInfoLog)(p.name, sizeof log, nullptr, log);
            size_t n = std::strlen(log);
            while (n > 0 && std::isspace(static_cast<unsigned char>(log[n - 1]))) log[--n] = 0;  // the line ends here
            ZGL(objects, glDeleteProgram)(p.name);
            p.name = 0;
            return refuse(call, "GL refused the program: %s", log);
        }
        return refuse(call, "GL made no program of the code");
    }
    // Samplers read the units the compiler chose, whatever the GLSL says.
    for (const auto &t : p.shader.textures) {
        GLint location = ZGL(queries, glGetUniformLocation)(p.name, t.uniformName.c_str());
        if (location >= 0) ZGL(objects, glProgramUniform1i)(p.name, location, static_cast<GLint>(t.unit));
    }
    for (const auto &b : p.shader.constantBlocks)
        p.blockLocations.push_back(ZGL(queries, glGetUniformLocation)(p.name, b.uniformName.c_str()));
    p.uploaded.assign(p.shader.constantBlocks.size(), 0);
    return S_OK;
}

template <class T, class I>
HRESULT createShader(const char *call, Device *device, const void *code, SIZE_T size, ShaderStage stage, I **out) {
    if (out) *out = nullptr;
    auto *shader = new T(device);
    HRESULT hr = makeProgram(call, code, size, stage, shader->program);
    if (FAILED(hr) || !out) {
        shader->Release();
        return FAILED(hr) ? hr : S_FALSE;
    }
    *out = shader;
    return S_OK;
}

bool isSystemValue(const std::string &name) { return name.size() > 3 && strncasecmp(name.c_str(), "SV_", 3) == 0; }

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
        const bool appended = e.AlignedByteOffset == D3D10_APPEND_ALIGNED_ELEMENT;
        offsets[i] = appended ? nextOffset[e.InputSlot] : e.AlignedByteOffset;
        if (offsets[i] > 2047) return refuse(kLayoutCall, "element %u: offset %u is above 2047", i, offsets[i]);
        nextOffset[e.InputSlot] = offsets[i] + formats[i].bytes;
    }
    return S_OK;
}

// Every input the vertex stage reads needs an element of the same semantic and class of type:
// match[s] is the element of input s (-1 for system values), or a refusal names the input.
HRESULT matchInputs(const std::vector<Signature> &inputs, const D3D10_INPUT_ELEMENT_DESC *elements, UINT count,
                    const VertexFormatInfo (&formats)[kMaxElements], int (&match)[16]) {
    if (inputs.size() > 16) return refuse(kLayoutCall, "the vertex stage reads more than 16 inputs");
    for (size_t s = 0; s < inputs.size(); ++s) {
        const Signature &in = inputs[s];
        match[s] = -1;
        if (isSystemValue(in.semanticName)) continue;
        if (in.location >= 16)
            return refuse(kLayoutCall, "input %s%u has location %u, above 15", in.semanticName.c_str(),
                          in.semanticIndex, in.location);
        for (UINT i = 0; i < count && match[s] < 0; ++i)
            if (elements[i].SemanticIndex == in.semanticIndex &&
                strcasecmp(elements[i].SemanticName, in.semanticName.c_str()) == 0)
                match[s] = static_cast<int>(i);
        if (match[s] < 0)
            return refuse(kLayoutCall, "no element gives the vertex stage's input %s%u", in.semanticName.c_str(),
                          in.semanticIndex);
        const bool integerInput = in.componentType == 1 || in.componentType == 2;
        if (integerInput != formats[match[s]].integer)
            return refuse(kLayoutCall, "element %d gives %s values to the %s input %s%u", match[s],
                          formats[match[s]].integer ? "integer" : "float", integerInput ? "integer" : "float",
                          in.semanticName.c_str(), in.semanticIndex);
    }
    return S_OK;
}

}  // namespace

template <class Interface>
void ShaderObject<Interface>::releaseGl() {
    if (program.name) {
        this->device->forgetProgram(program.name);
        ZGL(objects, glDeleteProgram)(program.name);
    }
    program.name = 0;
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

HRESULT Device::CreatePixelShader(const void *code, SIZE_T size, ID3D10PixelShader **out) {
    countD3dCall();
    return createShader<PixelShader>("CreatePixelShader", this, code, size, ShaderStage::Pixel, out);
}

HRESULT Device::CreateInputLayout(const D3D10_INPUT_ELEMENT_DESC *elements, UINT count_, const void *code,
                                  SIZE_T size, ID3D10InputLayout **out) {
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
    int match[16];
    if (HRESULT hr = matchInputs(inputs, elements, count_, formats, match); FAILED(hr)) return hr;
    if (!out) return S_FALSE;
    auto *layout = new InputLayout(this);
    ZGL(objects, glCreateVertexArrays)(1, &layout->vao);
    for (size_t s = 0; s < inputs.size(); ++s) {
        if (match[s] < 0) continue;
        const auto &e = elements[match[s]];
        const VertexFormatInfo &f = formats[match[s]];
        const GLuint location = inputs[s].location;
        ZGL(objects, glEnableVertexArrayAttrib)(layout->vao, location);
        if (f.integer) ZGL(objects, glVertexArrayAttribIFormat)(layout->vao, location, f.size, f.type, offsets[match[s]]);
        else ZGL(objects, glVertexArrayAttribFormat)(layout->vao, location, f.size, f.type, f.normalized, offsets[match[s]]);
        ZGL(objects, glVertexArrayAttribBinding)(layout->vao, location, e.InputSlot);
        if (e.InputSlotClass == D3D10_INPUT_PER_INSTANCE_DATA)
            ZGL(objects, glVertexArrayBindingDivisor)(layout->vao, e.InputSlot, e.InstanceDataStepRate);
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
