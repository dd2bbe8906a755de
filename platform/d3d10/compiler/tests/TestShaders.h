// HLSL sources the compiler tests share: the renderer's built-in shaders as it writes them, and
// stages of the demo's kind (a quad from the vertex index, a block encoder writing uint2); and the
// helpers of several test files.
#pragma once

#include <fstream>
#include <iterator>
#include <string>

#include "HlslCompiler.h"

namespace zd::test {
using namespace zd::d3d10;

inline const char kPlainVs[] =
    "float4 scaleBias;float4 main(float4 position: Position): SV_Position {\tposition.xy = position.xy * "
    "scaleBias.xy + scaleBias.zw;\treturn position;}";
inline const char kPlainPs[] = "float4 color;float4 main() : SV_Target {\treturn color;}";
inline const char kTexturedHeader[] =
    "struct VsIn {\tfloat4 position: Position;\tfloat2 texCoord: TexCoord;};struct PsIn {\tfloat4 position: "
    "SV_Position;\tfloat2 texCoord: TexCoord;};\n";
inline const char kTexturedVs[] =
    "float4 scaleBias;PsIn main(VsIn In){\tPsIn Out;\tOut.position = In.position;\tOut.position.xy = "
    "Out.position.xy * scaleBias.xy + scaleBias.zw;\tOut.texCoord = In.texCoord;\treturn Out;}";
inline const char kTexturedPs[] =
    "Texture2D Base: register(t0);SamplerState base: register(s0);float4 color;float4 main(PsIn In) : "
    "SV_Target {\treturn Base.Sample(base, In.texCoord) * color;}";

inline const char kQuadVs[] = R"(float4x4 viewProj;
struct PsIn { float4 position : SV_Position; float2 texCoord : TexCoord; };
PsIn main(uint id : SV_VertexID) {
    PsIn Out;
    float2 corner = float2(id & 1, id >> 1);
    Out.position = mul(viewProj, float4(corner * 2 - 1, 0, 1));
    Out.texCoord = corner;
    return Out;
}
)";
inline const char kBlockPs[] = R"(Texture2D Tex;
SamplerState filter;
float2 invSize;
struct PsIn { float4 position : SV_Position; float2 texCoord : TexCoord; };
uint2 main(PsIn In) : SV_Target {
    float lo = 1, hi = 0;
    for (int y = 0; y < 4; y++)
        for (int x = 0; x < 4; x++) {
            float v = Tex.Sample(filter, In.texCoord + float2(x, y) * invSize).r;
            lo = min(lo, v);
            hi = max(hi, v);
        }
    return uint2(uint(hi * 255) | uint(lo * 255) << 8, 0);
}
)";
inline const char kPassGs[] = R"(struct V { float4 position : SV_Position; float2 texCoord : TexCoord; };
float4 offset;
[maxvertexcount(3)]
void main(triangle V input[3], inout TriangleStream<V> stream) {
    for (int i = 0; i < 3; i++) {
        V v = input[i];
        v.position += offset;
        stream.Append(v);
    }
}
)";

inline HlslSource hlsl(const std::string &text, const char *profile, const char *fileName = "test.shd") {
    HlslSource s;
    s.text = text.c_str();
    s.length = text.size();
    s.profile = profile;
    s.fileName = fileName;
    s.rowMajor = true;
    return s;
}

// A file's bytes as they stand (a cache entry, a record).
inline std::string readFileBytes(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Compiles or fails the test with the compiler's messages.
inline CompiledShader compileOrFail(const std::string &text, const char *profile) {
    CompiledShader out;
    std::string errors;
    const bool ok = compileHlsl(hlsl(text, profile), out, errors);
    EXPECT_TRUE(ok) << errors;
    return out;
}

}  // namespace zd::test
