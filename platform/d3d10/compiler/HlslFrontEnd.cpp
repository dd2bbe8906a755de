// HLSL text to SPIR-V through glslang's HLSL front end and the SPIR-V legaliser. glslang only
// accepts HLSL for a Vulkan client, so that is what we ask for; the GL-facing part comes later
// from SPIRV-Cross. Bindings are auto-mapped into one range per resource class (HlslCompiler.h).
#include <climits>
#include <mutex>

#include <glslang/Public/ResourceLimits.h>
#include <glslang/Public/ShaderLang.h>
#include <glslang/SPIRV/GlslangToSpv.h>

#include "HlslChecks.h"
#include "HlslCompiler.h"
#include "HlslTree.h"
#include "Quirks.h"
#include "SpirvPasses.h"

namespace zd::d3d10 {
namespace {

struct Profile {
    const char *name;
    ShaderStage stage;
};
constexpr Profile kProfiles[] = {
    {"vs_4_0", ShaderStage::Vertex},   {"vs_4_1", ShaderStage::Vertex}, {"gs_4_0", ShaderStage::Geometry},
    {"gs_4_1", ShaderStage::Geometry}, {"ps_4_0", ShaderStage::Pixel},  {"ps_4_1", ShaderStage::Pixel},
};

EShLanguage glslangStage(ShaderStage stage) {
    switch (stage) {
    case ShaderStage::Vertex: return EShLangVertex;
    case ShaderStage::Geometry: return EShLangGeometry;
    case ShaderStage::Pixel: return EShLangFragment;
    }
    return EShLangVertex;
}

void initializeOnce() {
    static std::once_flag once;
    std::call_once(once, [] { glslang::InitializeProcess(); });
}

// Text compiled before the source as a separate string, so the source's line numbers stay as they
// are (Quirks.h: kSourcePragmaShiftsLines).
std::string makePreamble(const HlslSource &source) {
    std::string preamble;
    if (source.rowMajor) preamble += "#pragma pack_matrix(row_major)\n";
    // HLSL's sign returns int (int2, ...) whatever the argument; glslang's intrinsic returns the
    // argument's type, so sign(-2.5) / 2 would divide floats and (uint)sign(x) saturate -1 to 0.
    // Comparisons subtracted give ints of the argument's shape, 0 for NaN, and fold as literals.
    preamble += "#define sign(x) (((x) > 0) - ((x) < 0))\n";
    // HLSL's ldexp takes a float exponent, which glslang passes to GLSL's ldexp (an integer one)
    // as it is: code the validator refuses. Written out, each argument is still evaluated once.
    preamble += "#define ldexp(x, e) ((x) * exp2(e))\n";
    for (const auto &[name, value] : source.defines) preamble += "#define " + name + " " + value + "\n";
    return preamble;
}

}  // namespace

std::string messagePrefix(const char *fileName) {
    return fileName && *fileName ? std::string(fileName) + ": " : std::string();
}

namespace {

bool identifierChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// "unsigned int" is HLSL's long name of uint, which glslang refuses ("unsigned" is reserved in
// GLSL). Each becomes "uint" followed by the line feeds it spanned, so lines stay where they were.
std::string withUnsignedIntAsUint(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    const std::string_view word = "unsigned";
    for (size_t i = 0; i < text.size();) {
        if (text.compare(i, word.size(), word) == 0 && (i == 0 || !identifierChar(text[i - 1]))) {
            size_t j = i + word.size();
            std::string feeds;
            while (j < text.size() && (text[j] == ' ' || text[j] == '\t' || text[j] == '\r' || text[j] == '\n')) {
                if (text[j] == '\n') feeds += '\n';
                ++j;
            }
            if (j > i + word.size() && text.compare(j, 3, "int") == 0 &&
                (j + 3 == text.size() || !identifierChar(text[j + 3]))) {
                out += "uint" + feeds;
                i = j + 3;
                continue;
            }
        }
        out += text[i++];
    }
    return out;
}

// A UTF-8 byte order mark where a file starts (the source's first line, or a line where a header
// or an included text was joined on) is no token; it goes, and the columns after it with it.
std::string withoutByteOrderMarks(std::string text) {
    const std::string_view mark = "\xEF\xBB\xBF";
    for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at))
        if (at == 0 || text[at - 1] == '\n') text.erase(at, mark.size());
        else at += mark.size();
    return text;
}

std::string plainName(const std::string &mangled) { return mangled.substr(0, mangled.find('(')); }

// glslang's linker words recursion as "Recursion detected:\n    f(f1; calling g(f1;" without a
// place; the message names the functions and the line where the first one is defined.
std::string recursionMessage(const std::string &log, const glslang::TIntermediate *tree, const char *fileName) {
    const std::string marker = "Recursion detected:";
    const size_t at = log.find(marker);
    if (at == std::string::npos || !tree) return std::string();
    const size_t start = log.find_first_not_of(" \t\n", at + marker.size());
    const size_t calling = log.find(" calling ", start);
    if (start == std::string::npos || calling == std::string::npos) return std::string();
    const std::string caller = log.substr(start, calling - start);
    const size_t calleeStart = calling + 9;
    const std::string callee = log.substr(calleeStart, log.find_first_of("\n", calleeStart) - calleeStart);
    std::string where = functionLocation(*tree, caller, fileName ? fileName : "");
    if (where.empty()) where = messagePrefix(fileName);
    return where + "error: recursive call: '" + plainName(caller) + "' calls '" + plainName(callee) +
           "', which leads back to it; shaders cannot recurse\n";
}

// glslang's linker words a function declared and called but never defined as "No function
// definition (body) found: \n    f(f1;" without a place; the message names the first call's line.
std::string missingBodyMessage(const std::string &log, const glslang::TIntermediate *tree, const char *fileName) {
    const std::string marker = "No function definition (body) found:";
    const size_t at = log.find(marker);
    if (at == std::string::npos || !tree) return std::string();
    const size_t start = log.find_first_not_of(" \t\n", at + marker.size());
    if (start == std::string::npos) return std::string();
    const std::string mangled = log.substr(start, log.find_first_of("\n", start) - start);
    std::string where = callLocation(*tree, mangled, fileName);
    if (where.empty()) where = messagePrefix(fileName);
    return where + "error: '" + plainName(mangled) + "' is called but has no body\n";
}

// SPIR-V from the linked tree, in Direct3D's terms. Legalisation runs here rather than inside
// glslang (Quirks.h: kLegalisationNeedsTheOptimiser), so Direct3D's remainders, divisions, shifts
// and conversions are in place before it folds constants; the code carries OpLine until the checks
// that name lines are done.
bool generateSpirv(glslang::TIntermediate &intermediate, const HlslSource &source, std::vector<uint32_t> &spirv,
                   std::string &errors) {
    const std::string where = messagePrefix(source.fileName);
    glslang::SpvOptions options;
    options.disableOptimizer = true;
    options.generateDebugInfo = true;
    spv::SpvBuildLogger logger;
    spirv.clear();
    glslang::GlslangToSpv(intermediate, spirv, &logger, &options);
    if (spirv.empty()) {
        errors = where + "error: no code generated\n" + logger.getAllMessages();
        return false;
    }
    useTruncatingRemainders(spirv);
    useDirect3DArithmetic(spirv);
    frontFacingAsBool(spirv);
    if (!checkShaderModel4(spirv, source.profile, source.fileName, errors)) return false;
    if (quirks::kLegalisationNeedsTheOptimiser && !legaliseSpirv(spirv, errors)) {
        errors = where + errors;
        return false;
    }
    if (quirks::kDivisionByConstantZeroIsZero) divideByZeroAsProducts(spirv);
    // glslang reports what it cannot translate (multi-element matrix swizzles among them) as a
    // message and still returns code; the validator is what refuses that code.
    if (!validateSpirv(spirv, source.fileName, errors)) return false;
    stripDebugLines(spirv);
    return true;
}

}  // namespace

bool stageFromProfile(const char *profile, ShaderStage &stage) {
    if (!profile) return false;
    for (const Profile &p : kProfiles) {
        if (std::string_view(profile) == p.name) {
            stage = p.stage;
            return true;
        }
    }
    return false;
}

bool hlslToSpirv(const HlslSource &source, ShaderStage stage, std::vector<uint32_t> &spirv, std::string &errors) {
    const std::string where = messagePrefix(source.fileName);
    if (!source.text || source.length == 0) {
        errors = where + "error: the shader source is empty\n";
        return false;
    }
    if (source.length > size_t(INT_MAX)) {
        errors = where + "error: the shader source is too long\n";
        return false;
    }
    if (!source.entryPoint || !*source.entryPoint) {
        errors = where + "error: no entry point given\n";
        return false;
    }
    initializeOnce();

    const EShLanguage lang = glslangStage(stage);
    glslang::TShader shader(lang);
    const std::string text = withoutByteOrderMarks(withUnsignedIntAsUint(std::string_view(source.text, source.length)));
    const char *texts[] = {text.data()};
    const int lengths[] = {int(text.size())};
    const char *names[] = {source.fileName};
    if (source.fileName) shader.setStringsWithLengthsAndNames(texts, lengths, names, 1);
    else shader.setStringsWithLengths(texts, lengths, 1);
    const std::string preamble = makePreamble(source);
    shader.setPreamble(preamble.c_str());
    shader.setEntryPoint(source.entryPoint);
    shader.setEnvInput(glslang::EShSourceHlsl, lang, glslang::EShClientVulkan, 100);
    shader.setEnvClient(glslang::EShClientVulkan, glslang::EShTargetVulkan_1_0);
    shader.setEnvTarget(glslang::EShTargetSpv, glslang::EShTargetSpv_1_0);
    // Keeps the semantics as HlslSemanticGOOGLE strings: input signatures and stage-to-stage
    // locations are made from them.
    shader.setEnvTargetHlslFunctionality1();
    shader.setHlslIoMapping(true);
    // The pixel stage's SV_Position.w is the clip-space w, as Direct3D gives it (GL's is 1/w).
    shader.setDxPositionW(true);
    shader.setAutoMapBindings(true);
    shader.setShiftBinding(glslang::EResTexture, kSpirvTextureBase);
    shader.setShiftBinding(glslang::EResSampler, kSpirvSamplerBase);
    shader.setShiftBinding(glslang::EResUbo, kSpirvConstantBufferBase);

    const auto messages = EShMessages(EShMsgSpvRules | EShMsgVulkanRules | EShMsgReadHlsl);
    if (!shader.parse(GetDefaultResources(), 100, false, messages)) {
        errors = shader.getInfoLog();
        return false;
    }
    if (shader.getIntermediate() && !checkStageInterface(*shader.getIntermediate(), stage, source.profile,
                                                         source.entryPoint, source.fileName, errors))
        return false;
    const std::string warnings =
        shader.getIntermediate() ? truncationWarnings(*shader.getIntermediate(), text, source.fileName) : "";
    if (shader.getIntermediate()) expandMatrixSwizzles(*shader.getIntermediate());
    glslang::TProgram program;
    program.addShader(&shader);
    if (!program.link(messages) || !program.mapIO()) {
        errors = std::string(shader.getInfoLog()) + program.getInfoLog();
        errors += recursionMessage(errors, shader.getIntermediate(), source.fileName);
        errors += missingBodyMessage(errors, shader.getIntermediate(), source.fileName);
        // glslang words a missing entry point as a warning; say plainly that it failed.
        if (errors.find("Entry point not found") != std::string::npos)
            errors += where + "error: entry point '" + source.entryPoint + "' not found\n";
        if (errors.empty()) errors = where + "error: the shader does not link\n";
        return false;
    }
    glslang::TIntermediate *intermediate = program.getIntermediate(lang);
    if (!intermediate) {
        errors = where + "error: no code generated\n";
        return false;
    }
    // What is left in the logs of a parse and link that succeeded is warnings.
    errors = std::string(shader.getInfoLog()) + program.getInfoLog() + warnings;
    return generateSpirv(*intermediate, source, spirv, errors);
}

}  // namespace zd::d3d10

namespace zd::d3d10 {

void warmUpCompiler() {
    static std::once_flag once;
    std::call_once(once, [] {
        struct Warm {
            ShaderStage stage;
            const char *text;
        };
        static const Warm kSources[] = {
            {ShaderStage::Vertex, "float4 main(float4 p : POSITION) : SV_Position { return p; }"},
            {ShaderStage::Geometry,
             "struct V { float4 p : SV_Position; };"
             "[maxvertexcount(1)] void main(point V v[1], inout PointStream<V> s)"
             " { s.Append(v[0]); }"},
            {ShaderStage::Pixel, "float4 main() : SV_Target { return 1; }"},
        };
        for (const Warm &w : kSources) {
            HlslSource source;
            source.text = w.text;
            source.length = std::char_traits<char>::length(w.text);
            std::vector<uint32_t> spirv;
            std::string errors;
            hlslToSpirv(source, w.stage, spirv, errors);
        }
    });
}

}  // namespace zd::d3d10
