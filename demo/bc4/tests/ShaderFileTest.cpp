// The demo's shader files through the layer's HLSL compiler, as the renderer loads them: each
// section after the shared header and a #line directive, profiles vs_4_1 and ps_4_1, row-major
// packing with strictness. Checks that every stage compiles and declares the names the demo
// binds ("Tex", "filter", "invSize", "viewProj") with the sizes it writes.
#include <d3d10shader.h>
#include <d3dx10.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace {

struct Stage {
    std::string source;  // header, #line directive, section text
    bool present = false;
};

// Cuts a .shd file the way the loader does: a marker's section runs to the next marker, the
// line breaks right after a marker are skipped, text before the first marker is the header.
std::map<std::string, Stage> splitShaderFile(const std::string &path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream buffer;
    buffer << file.rdbuf();
    const std::string text = buffer.str();
    const char *markers[] = {"[Vertex shader]", "[Geometry shader]", "[Fragment shader]"};
    size_t found[3], first = std::string::npos;
    for (int i = 0; i < 3; i++) {
        found[i] = text.find(markers[i]);
        first = std::min(first, found[i]);
    }
    std::string header = (!text.empty() && text[0] != '[' && first != std::string::npos) ? text.substr(0, first) : "";
    std::map<std::string, Stage> stages;
    for (int i = 0; i < 3; i++) {
        if (found[i] == std::string::npos) continue;
        size_t start = found[i] + strlen(markers[i]);
        while (start < text.size() && (text[start] == '\r' || text[start] == '\n')) start++;
        size_t end = text.size();
        for (int j = 0; j < 3; j++)
            if (found[j] != std::string::npos && found[j] > found[i]) end = std::min(end, found[j]);
        size_t lines = size_t(std::count(text.begin(), text.begin() + long(start), '\n'));
        stages[markers[i]] = {header + "#line " + std::to_string(lines + 1) + "\n" + text.substr(start, end - start),
                              true};
    }
    return stages;
}

struct Reflected {
    std::map<std::string, UINT> variableSizes;
    std::map<std::string, D3D10_SHADER_INPUT_TYPE> resources;
};

// Compiles one stage and reads back its constants and bound resources; fails the test on errors.
bool compileAndReflect(const std::string &file, const Stage &stage, const char *profile, Reflected &out) {
    ID3D10Blob *code = nullptr;
    ID3D10Blob *errors = nullptr;
    HRESULT hr = D3DX10CompileFromMemory(stage.source.data(), stage.source.size(), file.c_str(), nullptr, nullptr,
                                         "main", profile, 0x808, 0, nullptr, &code, &errors, nullptr);
    if (FAILED(hr)) {
        ADD_FAILURE() << file << " " << profile << ": "
                      << (errors ? std::string(static_cast<const char *>(errors->GetBufferPointer()),
                                               errors->GetBufferSize())
                                 : std::string("no error text"));
        if (errors) errors->Release();
        return false;
    }
    if (errors) errors->Release();
    ID3D10ShaderReflection *reflection = nullptr;
    EXPECT_EQ(D3D10ReflectShader(code->GetBufferPointer(), code->GetBufferSize(), &reflection), S_OK);
    if (reflection) {
        D3D10_SHADER_DESC desc = {};
        reflection->GetDesc(&desc);
        for (UINT b = 0; b < desc.ConstantBuffers; b++) {
            ID3D10ShaderReflectionConstantBuffer *buffer = reflection->GetConstantBufferByIndex(b);
            D3D10_SHADER_BUFFER_DESC bufferDesc = {};
            buffer->GetDesc(&bufferDesc);
            for (UINT v = 0; v < bufferDesc.Variables; v++) {
                D3D10_SHADER_VARIABLE_DESC variable = {};
                buffer->GetVariableByIndex(v)->GetDesc(&variable);
                out.variableSizes[variable.Name] = variable.Size;
            }
        }
        for (UINT r = 0; r < desc.BoundResources; r++) {
            D3D10_SHADER_INPUT_BIND_DESC bind = {};
            reflection->GetResourceBindingDesc(r, &bind);
            if (bind.Type == D3D10_SIT_TEXTURE || bind.Type == D3D10_SIT_SAMPLER) out.resources[bind.Name] = bind.Type;
        }
        reflection->Release();
    }
    code->Release();
    return true;
}

TEST(DemoShaderFiles, CompileAndDeclareWhatTheDemoBinds) {
    struct Case {
        const char *file;
        std::map<std::string, UINT> vertexConstants, pixelConstants;
    } cases[] = {
        {"compress.shd", {}, {{"invSize", 8}}},
        {"viewTex.shd", {{"viewProj", 64}}, {}},
    };
    for (const Case &c : cases) {
        const std::string path = std::string(ZD_DEMO_DATA_DIR) + "/" + c.file;
        auto stages = splitShaderFile(path);
        ASSERT_TRUE(stages["[Vertex shader]"].present) << c.file;
        ASSERT_TRUE(stages["[Fragment shader]"].present) << c.file;
        EXPECT_FALSE(stages["[Geometry shader]"].present) << c.file;

        Reflected vertex, pixel;
        ASSERT_TRUE(compileAndReflect(c.file, stages["[Vertex shader]"], "vs_4_1", vertex));
        ASSERT_TRUE(compileAndReflect(c.file, stages["[Fragment shader]"], "ps_4_1", pixel));
        EXPECT_EQ(vertex.variableSizes, c.vertexConstants) << c.file;
        EXPECT_EQ(pixel.variableSizes, c.pixelConstants) << c.file;
        EXPECT_TRUE(vertex.resources.empty()) << c.file << ": the vertex stage reads no texture";
        std::map<std::string, D3D10_SHADER_INPUT_TYPE> expected = {{"Tex", D3D10_SIT_TEXTURE},
                                                                   {"filter", D3D10_SIT_SAMPLER}};
        EXPECT_EQ(pixel.resources, expected) << c.file;
    }
}

}  // namespace
