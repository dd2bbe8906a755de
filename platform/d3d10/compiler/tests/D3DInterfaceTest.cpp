// The Direct3D-facing calls as the renderer makes them: compile from memory with the renderer's
// flags, then reflection, the input signature and the blobs' ownership.
#include <gtest/gtest.h>

#include <cstring>
#include <d3dx10.h>

#include "TestShaders.h"
#include "zd_d3d10_blob.h"

namespace zd::test {
using namespace zd::d3d10;
namespace {

// Row-major packing changes how matrices are laid out in constant buffers, so the tests compile
// with the same flag as the renderer.
constexpr UINT kRendererFlags = D3D10_SHADER_PACK_MATRIX_ROW_MAJOR | D3D10_SHADER_ENABLE_STRICTNESS;

// Compiles through the public D3DX entry point. The caller owns the blobs that come back and
// releases them.
HRESULT compile(const std::string &text, const char *profile, ID3D10Blob **code, ID3D10Blob **errors,
                const char *fileName = "viewTex.shd") {
    // Starts with a value the call would not return, so the comparison below also catches a result
    // that was never written.
    HRESULT reported = 12345;
    // With no thread pump the call does its work before it returns, so the blobs and `reported`
    // can be read right away.
    HRESULT hr = D3DX10CompileFromMemory(text.c_str(), text.size(), fileName, nullptr, nullptr, "main", profile,
                                         kRendererFlags, 0, nullptr, code, errors, &reported);
    EXPECT_EQ(hr, reported);
    return hr;
}

TEST(D3DInterface, FailureGivesErrorTextAndNoCode) {
    ID3D10Blob *code = nullptr, *errors = nullptr;
    const std::string text = "#line 4\nfloat4 main() : SV_Target { return missing; }\n";
    EXPECT_EQ(compile(text, "ps_4_1", &code, &errors), E_FAIL);
    EXPECT_EQ(code, nullptr);
    ASSERT_NE(errors, nullptr);
    const char *message = static_cast<const char *>(errors->GetBufferPointer());
    // Checked before the last byte is read: with a size of 0 the index below would wrap around.
    ASSERT_GT(errors->GetBufferSize(), 0u);
    // The blob's size counts the terminator, so callers can print its contents as a C string, as
    // `strstr` does here.
    EXPECT_EQ(message[errors->GetBufferSize() - 1], '\0');
    EXPECT_NE(std::strstr(message, "viewTex.shd:4:"), nullptr) << message;
    errors->Release();
}

TEST(D3DInterface, ReflectionOfACompiledStage) {
    ID3D10Blob *code = nullptr, *errors = nullptr;
    const std::string text = std::string(kTexturedHeader) + kTexturedPs;
    ASSERT_EQ(compile(text, "ps_4_1", &code, &errors), S_OK);
    ASSERT_NE(code, nullptr);
    // Success leaves the error pointer null, not an empty blob, so there is nothing to release.
    EXPECT_EQ(errors, nullptr);

    ID3D10ShaderReflection *reflection = nullptr;
    ASSERT_EQ(D3D10ReflectShader(code->GetBufferPointer(), code->GetBufferSize(), &reflection), S_OK);
    D3D10_SHADER_DESC desc{};
    ASSERT_EQ(reflection->GetDesc(&desc), S_OK);
    EXPECT_EQ(desc.ConstantBuffers, 1u);
    // The three are a sampler, a texture and the constant buffer, which is counted here as well as
    // in ConstantBuffers.
    EXPECT_EQ(desc.BoundResources, 3u);

    D3D10_SHADER_BUFFER_DESC buffer{};
    ASSERT_EQ(reflection->GetConstantBufferByIndex(0)->GetDesc(&buffer), S_OK);
    // Direct3D gathers uniforms declared outside any cbuffer into a buffer of this name. Its 16
    // bytes are the single variable `color` at offset 0.
    EXPECT_STREQ(buffer.Name, "$Globals");
    EXPECT_EQ(buffer.Size, 16u);
    EXPECT_EQ(buffer.Variables, 1u);
    D3D10_SHADER_VARIABLE_DESC variable{};
    ASSERT_EQ(reflection->GetConstantBufferByIndex(0)->GetVariableByIndex(0)->GetDesc(&variable), S_OK);
    EXPECT_STREQ(variable.Name, "color");
    EXPECT_EQ(variable.StartOffset, 0u);
    EXPECT_EQ(variable.Size, 16u);
    // Past the end: objects whose GetDesc fails, never null pointers.
    EXPECT_EQ(reflection->GetConstantBufferByIndex(1)->GetDesc(&buffer), E_FAIL);
    EXPECT_EQ(reflection->GetConstantBufferByIndex(0)->GetVariableByIndex(1)->GetDesc(&variable), E_FAIL);

    // The order is part of the check: samplers, then textures, then constant buffers. Each kind
    // has its own registers (s0, t0, b0), so all three can sit at 0, and `base` and `Base` differ
    // only in case.
    struct Expected {
        const char *name;
        D3D10_SHADER_INPUT_TYPE type;
        UINT bindPoint;
    } bindings[] = {{"base", D3D10_SIT_SAMPLER, 0}, {"Base", D3D10_SIT_TEXTURE, 0}, {"$Globals", D3D10_SIT_CBUFFER, 0}};
    for (UINT i = 0; i < 3; ++i) {
        D3D10_SHADER_INPUT_BIND_DESC bind{};
        ASSERT_EQ(reflection->GetResourceBindingDesc(i, &bind), S_OK);
        EXPECT_STREQ(bind.Name, bindings[i].name);
        EXPECT_EQ(bind.Type, bindings[i].type);
        EXPECT_EQ(bind.BindPoint, bindings[i].bindPoint);
    }
    D3D10_SHADER_INPUT_BIND_DESC bind{};
    // An index past the bindings is refused by the call itself, unlike the buffer and variable
    // lookups above, which give an object that fails later.
    EXPECT_EQ(reflection->GetResourceBindingDesc(3, &bind), E_INVALIDARG);
    // A count of 0 shows that no reference is left over. The buffer and variable objects taken
    // above have no Release of their own; they belong to the reflection.
    EXPECT_EQ(reflection->Release(), 0u);
    EXPECT_EQ(code->Release(), 0u);
}

TEST(D3DInterface, SignaturesAndWhatAGeometryStageEmits) {
    // The one struct serves as input and output, so the two signatures can be compared. The stream
    // type gives the line strip topology, and the attribute gives the limit of 4, although only
    // two vertices are appended.
    const std::string gs = R"(
struct V { float4 pos : SV_Position; float2 uv : TEXCOORD1; uint id : ID; };
[maxvertexcount(4)]
void main(point V v[1], inout LineStream<V> s) { s.Append(v[0]); s.Append(v[0]); }
)";
    ID3D10Blob *code = nullptr, *errors = nullptr;
    ASSERT_EQ(compile(gs, "gs_4_0", &code, &errors), S_OK);
    ID3D10ShaderReflection *reflection = nullptr;
    ASSERT_EQ(D3D10ReflectShader(code->GetBufferPointer(), code->GetBufferSize(), &reflection), S_OK);
    D3D10_SHADER_DESC desc{};
    ASSERT_EQ(reflection->GetDesc(&desc), S_OK);
    EXPECT_EQ(desc.GSOutputTopology, D3D10_PRIMITIVE_TOPOLOGY_LINESTRIP);
    EXPECT_EQ(desc.GSMaxOutputVertexCount, 4u);
    ASSERT_EQ(desc.OutputParameters, 3u);
    // The mask has one bit per component: float4 gives 0xf, float2 0x3 and a single uint 0x1.
    // TEXCOORD1 is split into name and index, and the system value's name is reported in capitals.
    struct {
        const char *name;
        UINT index;
        D3D10_NAME value;
        D3D10_REGISTER_COMPONENT_TYPE type;
        BYTE mask;
    } outputs[] = {{"SV_POSITION", 0, D3D10_NAME_POSITION, D3D10_REGISTER_COMPONENT_FLOAT32, 0xf},
                   {"TEXCOORD", 1, D3D10_NAME_UNDEFINED, D3D10_REGISTER_COMPONENT_FLOAT32, 0x3},
                   {"ID", 0, D3D10_NAME_UNDEFINED, D3D10_REGISTER_COMPONENT_UINT32, 0x1}};
    for (UINT i = 0; i < 3; ++i) {
        D3D10_SIGNATURE_PARAMETER_DESC p{};
        ASSERT_EQ(reflection->GetOutputParameterDesc(i, &p), S_OK);
        EXPECT_STREQ(p.SemanticName, outputs[i].name);
        EXPECT_EQ(p.SemanticIndex, outputs[i].index);
        EXPECT_EQ(p.SystemValueType, outputs[i].value);
        EXPECT_EQ(p.ComponentType, outputs[i].type);
        EXPECT_EQ(p.Mask, outputs[i].mask);
    }
    D3D10_SIGNATURE_PARAMETER_DESC p{};
    EXPECT_EQ(reflection->GetOutputParameterDesc(3, &p), E_INVALIDARG);
    ASSERT_EQ(desc.InputParameters, 2u);  // the position is a built-in input
    // With the position left out, TEXCOORD1 is input 0 and ID moves up to index 1.
    ASSERT_EQ(reflection->GetInputParameterDesc(1, &p), S_OK);
    EXPECT_STREQ(p.SemanticName, "ID");
    reflection->Release();
    code->Release();
}

TEST(D3DInterface, InputSignatureOfTheVertexStage) {
    ID3D10Blob *code = nullptr, *errors = nullptr;
    const std::string text = std::string(kTexturedHeader) + kTexturedVs;
    ASSERT_EQ(compile(text, "vs_4_1", &code, &errors), S_OK);
    ID3D10Blob *signature = nullptr;
    // The signature comes as a blob of its own, separate from the code; parsing it back shows that
    // it holds the inputs by itself.
    ASSERT_EQ(D3D10GetInputSignatureBlob(code->GetBufferPointer(), code->GetBufferSize(), &signature), S_OK);
    std::vector<Signature> inputs;
    ASSERT_TRUE(parseInputSignature(signature->GetBufferPointer(), signature->GetBufferSize(), inputs));
    ASSERT_EQ(inputs.size(), 2u);
    EXPECT_EQ(inputs[0].semanticName, "POSITION");
    EXPECT_EQ(inputs[0].componentCount, 4u);
    EXPECT_EQ(inputs[1].semanticName, "TEXCOORD");
    EXPECT_EQ(inputs[1].semanticIndex, 0u);
    signature->Release();
    code->Release();
}

TEST(D3DInterface, BytesThatAreNotCompiledCodeAreRefused) {
    // Begins with the tag of Direct3D's compiled shader container, so matching those four letters
    // must not be enough to be accepted.
    const char garbage[] = "DXBC this is not compiled code";
    // A non-null start value shows that the failing call itself writes null; the pointer is never
    // followed.
    ID3D10ShaderReflection *reflection = reinterpret_cast<ID3D10ShaderReflection *>(1);
    EXPECT_EQ(D3D10ReflectShader(garbage, sizeof garbage, &reflection), E_INVALIDARG);
    EXPECT_EQ(reflection, nullptr);
    ID3D10Blob *signature = reinterpret_cast<ID3D10Blob *>(1);
    EXPECT_EQ(D3D10GetInputSignatureBlob(garbage, sizeof garbage, &signature), E_INVALIDARG);
    EXPECT_EQ(signature, nullptr);
    EXPECT_EQ(D3D10ReflectShader(nullptr, 0, &reflection), E_INVALIDARG);
}

TEST(D3DInterface, BlobOwnsACopyAndCountsReferences) {
    const char bytes[] = {1, 2, 3};
    ID3D10Blob *blob = nullptr;
    ASSERT_EQ(createBlob(bytes, sizeof bytes, &blob), S_OK);
    EXPECT_EQ(blob->GetBufferSize(), 3u);
    // A different address means the blob holds its own copy, so the caller's bytes may go away
    // after the call.
    EXPECT_NE(blob->GetBufferPointer(), static_cast<const void *>(bytes));
    EXPECT_EQ(std::memcmp(blob->GetBufferPointer(), bytes, 3), 0);
    // A new blob starts with one reference, the caller's. AddRef and Release return the count
    // after the change, and 0 means the blob is gone.
    EXPECT_EQ(blob->AddRef(), 2u);
    EXPECT_EQ(blob->Release(), 1u);
    EXPECT_EQ(blob->Release(), 0u);
    // Without a place to put the blob the call must refuse, not write through the null pointer.
    EXPECT_EQ(createBlob(bytes, 1, nullptr), E_INVALIDARG);
}

}  // namespace
}  // namespace zd::test
