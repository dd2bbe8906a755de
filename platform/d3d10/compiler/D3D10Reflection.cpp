// D3D10ReflectShader and D3D10GetInputSignatureBlob: both read the compiled-shader record the
// compiler serialised, so they accept only code that came from D3DX10CompileFromMemory.
#include <d3d10shader.h>
#include <zd_com.h>

#include <atomic>
#include <cstring>
#include <new>

#include "shader_blob.h"
#include "zd_d3d10_blob.h"

using namespace zd::d3d10;

namespace {

// D3D10_SHADER_VERSION_TYPE values, kept in the top half of the version word.
constexpr UINT kVersionType[3] = {1 /*vertex*/, 2 /*geometry*/, 0 /*pixel*/};
constexpr UINT kNotMultisampled = 0xFFFFFFFFu;

class Variable final : public ID3D10ShaderReflectionVariable {
public:
    explicit Variable(const ReflectedVariable *v = nullptr) : v(v) {}
    HRESULT GetDesc(D3D10_SHADER_VARIABLE_DESC *desc) override {
        if (!v || !desc) return E_FAIL;
        *desc = {v->name.c_str(), v->startOffset, v->size, 0, nullptr};
        return S_OK;
    }

private:
    const ReflectedVariable *v;
};

// Lookups that miss return this empty object, whose GetDesc fails, instead of a null pointer.
Variable invalidVariable;

class ConstantBuffer final : public ID3D10ShaderReflectionConstantBuffer {
public:
    explicit ConstantBuffer(const ReflectedConstantBuffer *cb = nullptr) : cb(cb) {
        if (cb)
            for (const ReflectedVariable &v : cb->variables) variables.emplace_back(&v);
    }
    HRESULT GetDesc(D3D10_SHADER_BUFFER_DESC *desc) override {
        if (!cb || !desc) return E_FAIL;
        *desc = {cb->name.c_str(), D3D10_CT_CBUFFER, UINT(cb->variables.size()), cb->size, 0};
        return S_OK;
    }
    ID3D10ShaderReflectionVariable *GetVariableByIndex(UINT index) override {
        return index < variables.size() ? &variables[index] : &invalidVariable;
    }
    ID3D10ShaderReflectionVariable *GetVariableByName(LPCSTR name) override {
        for (size_t i = 0; cb && name && i < cb->variables.size(); ++i)
            if (cb->variables[i].name == name) return &variables[i];
        return &invalidVariable;
    }

private:
    const ReflectedConstantBuffer *cb;
    std::vector<Variable> variables;
};

ConstantBuffer invalidConstantBuffer;

// Counted atomically, as the blobs are (D3D10Blob.cpp).
class Reflection final : public zd::RefCounted<ID3D10ShaderReflection, std::atomic<ULONG>> {
public:
    explicit Reflection(CompiledShader parsed) : shader(std::move(parsed)) {
        for (const ReflectedConstantBuffer &cb : shader.constantBuffers) buffers.emplace_back(&cb);
    }
    HRESULT GetDesc(D3D10_SHADER_DESC *desc) override {
        if (!desc) return E_INVALIDARG;
        desc->Version = kVersionType[UINT(shader.stage)] << 16 | 4u << 4;
        desc->Creator = "zd_d3dx10";
        desc->Flags = 0;
        desc->ConstantBuffers = UINT(shader.constantBuffers.size());
        desc->BoundResources = UINT(shader.resources.size());
        desc->InputParameters = UINT(shader.inputs.size());
        desc->OutputParameters = UINT(shader.outputs.size());
        return S_OK;
    }
    ID3D10ShaderReflectionConstantBuffer *GetConstantBufferByIndex(UINT index) override {
        return index < buffers.size() ? &buffers[index] : &invalidConstantBuffer;
    }
    ID3D10ShaderReflectionConstantBuffer *GetConstantBufferByName(LPCSTR name) override {
        for (size_t i = 0; name && i < shader.constantBuffers.size(); ++i)
            if (shader.constantBuffers[i].name == name) return &buffers[i];
        return &invalidConstantBuffer;
    }
    HRESULT GetResourceBindingDesc(UINT index, D3D10_SHADER_INPUT_BIND_DESC *desc) override {
        if (!desc || index >= shader.resources.size()) return E_INVALIDARG;
        const ReflectedResource &r = shader.resources[index];
        const bool texture = r.type == D3D10_SIT_TEXTURE;
        desc->Name = r.name.c_str();
        desc->Type = D3D10_SHADER_INPUT_TYPE(r.type);
        desc->BindPoint = r.bindPoint;
        desc->BindCount = r.bindCount;
        desc->uFlags = 0;
        desc->ReturnType = texture ? D3D10_RETURN_TYPE_FLOAT : D3D10_RESOURCE_RETURN_TYPE(0);
        desc->Dimension = D3D10_SRV_DIMENSION(r.dimension);
        desc->NumSamples = texture && r.dimension != D3D10_SRV_DIMENSION_TEXTURE2DMS &&
                                   r.dimension != D3D10_SRV_DIMENSION_TEXTURE2DMSARRAY
                               ? kNotMultisampled
                               : 0;
        return S_OK;
    }

private:
    ~Reflection() override = default;
    CompiledShader shader;  // the descs point into it, so it never changes after construction
    std::vector<ConstantBuffer> buffers;
};

}  // namespace

HRESULT D3D10GetInputSignatureBlob(const void *pShaderBytecode, SIZE_T BytecodeLength, ID3D10Blob **ppSignatureBlob) {
    if (!ppSignatureBlob) return E_INVALIDARG;
    *ppSignatureBlob = nullptr;
    CompiledShader shader;
    if (!parseCompiledShader(pShaderBytecode, BytecodeLength, shader)) return E_INVALIDARG;
    const std::vector<uint8_t> bytes = serializeInputSignature(shader.inputs);
    return createBlob(bytes.data(), bytes.size(), ppSignatureBlob);
}

HRESULT D3D10ReflectShader(const void *pShaderBytecode, SIZE_T BytecodeLength, ID3D10ShaderReflection **ppReflector) {
    if (!ppReflector) return E_INVALIDARG;
    *ppReflector = nullptr;
    CompiledShader shader;
    if (!parseCompiledShader(pShaderBytecode, BytecodeLength, shader)) return E_INVALIDARG;
    *ppReflector = new (std::nothrow) Reflection(std::move(shader));
    return *ppReflector ? S_OK : E_OUTOFMEMORY;
}
