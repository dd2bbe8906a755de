// D3D10ReflectShader and D3D10GetInputSignatureBlob: both read the compiled-shader record the
// compiler serialised, so they accept only code that came from D3DX10CompileFromMemory.
#include <d3d10shader.h>
#include <zd_com.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <strings.h>

#include "shader_blob.h"
#include "zd_d3d10_blob.h"

using namespace zd::d3d10;

namespace {

// D3D10_SHADER_VERSION_TYPE values, kept in the top half of the version word.
constexpr UINT kVersionType[3] = {1 /*vertex*/, 2 /*geometry*/, 0 /*pixel*/};
// Reported as NumSamples for a texture whose dimension is neither TEXTURE2DMS nor
// TEXTURE2DMSARRAY.
constexpr UINT kNotMultisampled = 0xFFFFFFFFu;

// A view of one reflected variable. It borrows the pointer and the name string behind it, so it is
// usable only while the record it was built from exists. With a null pointer it is the empty
// object that failed lookups hand out.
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

// A view of one reflected constant buffer, borrowed in the same way. The wrappers in `variables`
// are built once, in the order of cb->variables, so an index into one list is valid for the other,
// and the addresses handed out stay good because the vector does not grow after construction.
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
        // The empty object has no variables, so here any index misses and yields the empty
        // variable.
        return index < variables.size() ? &variables[index] : &invalidVariable;
    }
    ID3D10ShaderReflectionVariable *GetVariableByName(LPCSTR name) override {
        // The test of `cb` stands in the loop condition so that the empty object skips the loop
        // instead of reading through null. Names must match exactly, case included.
        for (size_t i = 0; cb && name && i < cb->variables.size(); ++i)
            if (cb->variables[i].name == name) return &variables[i];
        return &invalidVariable;
    }

private:
    const ReflectedConstantBuffer *cb;
    std::vector<Variable> variables;
};

// Because its own lookups miss too, a chained call such as
// GetConstantBufferByName("x")->GetVariableByName("y")->GetDesc(&d) needs no null checks: an
// unknown buffer ends in E_FAIL at the last step.
ConstantBuffer invalidConstantBuffer;

// Counted atomically, as the blobs are (D3D10Blob.cpp).
// The system value a semantic names, as signatures report it.
D3D10_NAME systemValueOf(const std::string &semantic) {
    static const struct {
        const char *name;
        D3D10_NAME value;
    } kNames[] = {{"SV_POSITION", D3D10_NAME_POSITION},
                  {"SV_CLIPDISTANCE", D3D10_NAME_CLIP_DISTANCE},
                  {"SV_CULLDISTANCE", D3D10_NAME_CULL_DISTANCE},
                  {"SV_VERTEXID", D3D10_NAME_VERTEX_ID},
                  {"SV_PRIMITIVEID", D3D10_NAME_PRIMITIVE_ID},
                  {"SV_INSTANCEID", D3D10_NAME_INSTANCE_ID},
                  {"SV_ISFRONTFACE", D3D10_NAME_IS_FRONT_FACE},
                  {"SV_TARGET", D3D10_NAME_TARGET},
                  {"SV_DEPTH", D3D10_NAME_DEPTH}};
    // The whole name is compared, ignoring case, so "SV_Target" matches but "SV_Target1" does not:
    // the index has to be split off into semanticIndex beforehand.
    for (const auto &n : kNames)
        if (strcasecmp(n.name, semantic.c_str()) == 0) return n.value;
    return D3D10_NAME_UNDEFINED;
}

// Shared by the input and output lists. SemanticName points into the list's own string, so the
// list must outlive the filled desc.
HRESULT parameterDesc(const std::vector<Signature> &list, UINT index, D3D10_SIGNATURE_PARAMETER_DESC *desc) {
    if (!desc || index >= list.size()) return E_INVALIDARG;
    const Signature &s = list[index];
    desc->SemanticName = s.semanticName.c_str();
    desc->SemanticIndex = s.semanticIndex;
    desc->Register = s.location;
    desc->SystemValueType = systemValueOf(s.semanticName);
    desc->ComponentType = D3D10_REGISTER_COMPONENT_TYPE(s.componentType);
    // One low bit for each component: a count of 3 gives (1 << 3) - 1 = 7, which is x, y and z.
    desc->Mask = BYTE((1u << s.componentCount) - 1);
    desc->ReadWriteMask = desc->Mask;
    return S_OK;
}

// Owns the parsed record, while the buffer and variable objects it returns, and the strings in the
// descs, point into it. They have no reference count of their own and die with this object.
class Reflection final : public zd::RefCounted<ID3D10ShaderReflection, std::atomic<ULONG>> {
public:
    // The wrappers must be built from the member `shader`, not from `parsed`, which has been moved
    // from by then. Growth of `buffers` during the loop does no harm, since its elements point at
    // the record and not at each other.
    explicit Reflection(CompiledShader parsed) : shader(std::move(parsed)) {
        for (const ReflectedConstantBuffer &cb : shader.constantBuffers) buffers.emplace_back(&cb);
        // The position is a built-in of the GLSL, not one of the listed outputs: a vertex or
        // geometry stage that writes it has it first in its output signature.
        outputs = shader.outputs;
        // A plain text search that includes the " =", so a geometry stage that merely reads
        // gl_in[0].gl_Position as a function argument does not count as writing it. When the entry
        // is inserted, the listed outputs move up by one: shader.outputs[0] is then reported at
        // index 1.
        if (shader.stage != ShaderStage::Pixel && shader.glsl.find("gl_Position =") != std::string::npos)
            outputs.insert(outputs.begin(), Signature{"SV_POSITION", 0, 0, 1, 4, 3});
    }
    HRESULT GetInputParameterDesc(UINT index, D3D10_SIGNATURE_PARAMETER_DESC *desc) override {
        return parameterDesc(shader.inputs, index, desc);
    }
    HRESULT GetOutputParameterDesc(UINT index, D3D10_SIGNATURE_PARAMETER_DESC *desc) override {
        return parameterDesc(outputs, index, desc);
    }
    HRESULT GetDesc(D3D10_SHADER_DESC *desc) override {
        if (!desc) return E_INVALIDARG;
        *desc = D3D10_SHADER_DESC{};
        // The stage value indexes kVersionType, so the two orders must agree. Major version 4 sits
        // in bits 4 to 7 and minor 0 below it: a vertex stage gives 1 << 16 | 4 << 4 = 0x10040.
        desc->Version = kVersionType[UINT(shader.stage)] << 16 | 4u << 4;
        desc->Creator = "zd_d3dx10";
        desc->Flags = 0;
        desc->ConstantBuffers = UINT(shader.constantBuffers.size());
        desc->BoundResources = UINT(shader.resources.size());
        desc->InputParameters = UINT(shader.inputs.size());
        // Counted from `outputs`, not shader.outputs, so that the count covers the position and
        // matches the indices GetOutputParameterDesc accepts.
        desc->OutputParameters = UINT(outputs.size());
        if (shader.stage == ShaderStage::Geometry) geometryOutput(*desc);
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
    // What the geometry stage emits and how many vertices at most, from the layout the GLSL
    // declares for its output ("layout(max_vertices = 3, triangle_strip) out;").
    void geometryOutput(D3D10_SHADER_DESC &desc) const {
        const std::string &glsl = shader.glsl;
        // The slice starts at max_vertices, so the topology is found only when it follows the
        // count, as in the layout quoted above. If either search fails, the fields keep the zeros
        // GetDesc set.
        const size_t at = glsl.find("max_vertices = ");
        const size_t end = at == std::string::npos ? at : glsl.find(") out;", at);
        if (end == std::string::npos) return;
        const std::string layout = glsl.substr(at, end - at);
        // strtoul stops at the first character that is not a digit: "max_vertices = 3,
        // triangle_strip" gives 3.
        desc.GSMaxOutputVertexCount = UINT(std::strtoul(layout.c_str() + std::strlen("max_vertices = "), nullptr, 10));
        desc.GSOutputTopology = layout.find("triangle_strip") != std::string::npos
                                    ? D3D10_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP
                                : layout.find("line_strip") != std::string::npos ? D3D10_PRIMITIVE_TOPOLOGY_LINESTRIP
                                : layout.find("points") != std::string::npos     ? D3D10_PRIMITIVE_TOPOLOGY_POINTLIST
                                                                                 : D3D10_PRIMITIVE_TOPOLOGY_UNDEFINED;
    }
    // Private, so code outside cannot delete a Reflection directly or put one on the stack; its
    // life is left to the reference count.
    ~Reflection() override = default;
    CompiledShader shader;  // the descs point into it, so it never changes after construction
    std::vector<ConstantBuffer> buffers;
    std::vector<Signature> outputs;
};

}  // namespace

HRESULT D3D10GetInputSignatureBlob(const void *pShaderBytecode, SIZE_T BytecodeLength, ID3D10Blob **ppSignatureBlob) {
    if (!ppSignatureBlob) return E_INVALIDARG;
    *ppSignatureBlob = nullptr;
    CompiledShader shader;
    if (!parseCompiledShader(pShaderBytecode, BytecodeLength, shader)) return E_INVALIDARG;
    const std::vector<uint8_t> bytes = serializeInputSignature(shader.inputs);
    // createBlob copies the bytes into the blob, so the local vector may go when this returns.
    return createBlob(bytes.data(), bytes.size(), ppSignatureBlob);
}

HRESULT D3D10ReflectShader(const void *pShaderBytecode, SIZE_T BytecodeLength, ID3D10ShaderReflection **ppReflector) {
    if (!ppReflector) return E_INVALIDARG;
    *ppReflector = nullptr;
    CompiledShader shader;
    // The out pointer is already null here, so a caller whose bytecode does not parse gets
    // E_INVALIDARG and no stale pointer.
    if (!parseCompiledShader(pShaderBytecode, BytecodeLength, shader)) return E_INVALIDARG;
    *ppReflector = new (std::nothrow) Reflection(std::move(shader));
    return *ppReflector ? S_OK : E_OUTOFMEMORY;
}
