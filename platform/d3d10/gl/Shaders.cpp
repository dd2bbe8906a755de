// Shader stages as separable GL programs made from the GLSL in the compiled blob, and input
// layouts as vertex array objects, matched by semantic against the vertex stage's inputs.
#include <cstdio>
#include <strings.h>

#include "Device.h"

namespace zd::d3d10::gl {
namespace {

void count() { ++glStats().d3dCalls; }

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

HRESULT makeProgram(const void *code, SIZE_T size, ShaderStage stage, Program &p) {
    if (!code || !parseCompiledShader(code, size, p.shader) || p.shader.stage != stage || !slotsInRange(p.shader))
        return E_INVALIDARG;
    static const GLenum types[3] = {GL_VERTEX_SHADER, GL_GEOMETRY_SHADER, GL_FRAGMENT_SHADER};
    const char *source = p.shader.glsl.c_str();
    p.name = ZGL(glCreateShaderProgramv)(types[static_cast<int>(stage)], 1, &source);
    GLint linked = GL_FALSE;
    if (p.name) ZGL(glGetProgramiv)(p.name, GL_LINK_STATUS, &linked);
    if (!linked) {
        if (p.name) {
            char log[2048] = {};
            ZGL(glGetProgramInfoLog)(p.name, sizeof log, nullptr, log);
            std::fprintf(stderr, "d3d10: shader rejected by GL: %s\n", log);
            ZGL(glDeleteProgram)(p.name);
            p.name = 0;
        }
        return E_INVALIDARG;
    }
    // Samplers read the units the compiler chose, whatever the GLSL says.
    for (const auto &t : p.shader.textures) {
        GLint location = ZGL(glGetUniformLocation)(p.name, t.uniformName.c_str());
        if (location >= 0) ZGL(glProgramUniform1i)(p.name, location, static_cast<GLint>(t.unit));
    }
    for (const auto &b : p.shader.constantBlocks)
        p.blockLocations.push_back(ZGL(glGetUniformLocation)(p.name, b.uniformName.c_str()));
    p.uploaded.assign(p.shader.constantBlocks.size(), 0);
    return S_OK;
}

template <class T, class I>
HRESULT createShader(Device *device, const void *code, SIZE_T size, ShaderStage stage, I **out) {
    if (out) *out = nullptr;
    auto *shader = new T(device);
    HRESULT hr = makeProgram(code, size, stage, shader->program);
    if (FAILED(hr) || !out) {
        shader->Release();
        return FAILED(hr) ? hr : S_FALSE;
    }
    *out = shader;
    return S_OK;
}

bool isSystemValue(const std::string &name) { return name.size() > 3 && strncasecmp(name.c_str(), "SV_", 3) == 0; }

}  // namespace

template <class Interface>
void ShaderObject<Interface>::releaseGl() {
    if (program.name) {
        this->device->forgetProgram(program.name);
        glDeleteProgram(program.name);
    }
    program.name = 0;
}
template class ShaderObject<ID3D10VertexShader>;
template class ShaderObject<ID3D10GeometryShader>;
template class ShaderObject<ID3D10PixelShader>;

HRESULT Device::CreateVertexShader(const void *code, SIZE_T size, ID3D10VertexShader **out) {
    count();
    return createShader<VertexShader>(this, code, size, ShaderStage::Vertex, out);
}

HRESULT Device::CreateGeometryShader(const void *code, SIZE_T size, ID3D10GeometryShader **out) {
    count();
    return createShader<GeometryShader>(this, code, size, ShaderStage::Geometry, out);
}

HRESULT Device::CreatePixelShader(const void *code, SIZE_T size, ID3D10PixelShader **out) {
    count();
    return createShader<PixelShader>(this, code, size, ShaderStage::Pixel, out);
}

HRESULT Device::CreateInputLayout(const D3D10_INPUT_ELEMENT_DESC *elements, UINT count_, const void *code,
                                  SIZE_T size, ID3D10InputLayout **out) {
    count();
    if (out) *out = nullptr;
    if (!code || count_ > 16 || (count_ && !elements)) return E_INVALIDARG;
    // The signature blob of D3D10GetInputSignatureBlob, or the vertex stage's compiled code.
    std::vector<Signature> inputs;
    if (!parseInputSignature(code, size, inputs)) {
        CompiledShader shader;
        if (!parseCompiledShader(code, size, shader) || shader.stage != ShaderStage::Vertex) return E_INVALIDARG;
        inputs = std::move(shader.inputs);
    }
    UINT offsets[16] = {}, nextOffset[16] = {};
    VertexFormatInfo formats[16];
    for (UINT i = 0; i < count_; ++i) {
        const auto &e = elements[i];
        formats[i] = vertexFormat(e.Format);
        if (!e.SemanticName || formats[i].size == 0 || e.InputSlot >= 16 ||
            (e.InputSlotClass != D3D10_INPUT_PER_VERTEX_DATA && e.InputSlotClass != D3D10_INPUT_PER_INSTANCE_DATA))
            return E_INVALIDARG;
        offsets[i] = e.AlignedByteOffset == D3D10_APPEND_ALIGNED_ELEMENT ? nextOffset[e.InputSlot] : e.AlignedByteOffset;
        if (offsets[i] > 2047) return E_INVALIDARG;
        nextOffset[e.InputSlot] = offsets[i] + formats[i].bytes;
    }
    if (inputs.size() > 16) return E_INVALIDARG;
    // Every input the vertex stage reads needs an element of the same semantic and class of type.
    int match[16];
    for (size_t s = 0; s < inputs.size(); ++s) {
        match[s] = -1;
        if (isSystemValue(inputs[s].semanticName)) continue;
        if (inputs[s].location >= 16) return E_INVALIDARG;
        for (UINT i = 0; i < count_ && match[s] < 0; ++i)
            if (elements[i].SemanticIndex == inputs[s].semanticIndex &&
                strcasecmp(elements[i].SemanticName, inputs[s].semanticName.c_str()) == 0)
                match[s] = static_cast<int>(i);
        if (match[s] < 0) return E_INVALIDARG;
        const bool integerInput = inputs[s].componentType == 1 || inputs[s].componentType == 2;
        if (integerInput != formats[match[s]].integer) return E_INVALIDARG;
    }
    if (!out) return S_FALSE;
    auto *layout = new InputLayout(this);
    ZGL(glCreateVertexArrays)(1, &layout->vao);
    for (size_t s = 0; s < inputs.size(); ++s) {
        if (match[s] < 0) continue;
        const auto &e = elements[match[s]];
        const VertexFormatInfo &f = formats[match[s]];
        const GLuint location = inputs[s].location;
        ZGL(glEnableVertexArrayAttrib)(layout->vao, location);
        if (f.integer) ZGL(glVertexArrayAttribIFormat)(layout->vao, location, f.size, f.type, offsets[match[s]]);
        else ZGL(glVertexArrayAttribFormat)(layout->vao, location, f.size, f.type, f.normalized, offsets[match[s]]);
        ZGL(glVertexArrayAttribBinding)(layout->vao, location, e.InputSlot);
        if (e.InputSlotClass == D3D10_INPUT_PER_INSTANCE_DATA)
            ZGL(glVertexArrayBindingDivisor)(layout->vao, e.InputSlot, e.InstanceDataStepRate);
        layout->slotMask |= 1u << e.InputSlot;
    }
    *out = layout;
    return S_OK;
}

void InputLayout::releaseGl() {
    if (vao) {
        device->forgetVertexArray(vao);
        glDeleteVertexArrays(1, &vao);
    }
    vao = 0;
}

}  // namespace zd::d3d10::gl
