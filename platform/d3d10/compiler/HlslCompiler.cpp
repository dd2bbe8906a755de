// compileHlsl: profile check, HLSL to SPIR-V, SPIR-V to the device's GLSL and reflection. glslang's
// HLSL front end crashes on some malformed sources (a pixel shader compiled with a vertex profile
// is enough), so the work runs in the compiler's own child process (CompilerProcess.cpp; Quirks.h:
// kHlslFrontEndCrashesOnSomeSources) and only its serialised result comes back: a crash or a hang
// there becomes an error text here, never the end of the program. Results are cached on disk
// (ShaderCache.cpp).
#include "HlslCompiler.h"

#include "Quirks.h"

#include <exception>
#include <new>

#include "CompilerProcess.h"
#include "ShaderCache.h"

namespace zd::d3d10 {

bool compileHlslInProcess(const HlslSource &source, CompiledShader &out, std::string &errors) {
    errors.clear();
    const std::string where = messagePrefix(source.fileName);
    try {
        ShaderStage stage;
        if (!stageFromProfile(source.profile, stage)) {
            errors = where + "error: unsupported shader profile '" + std::string(source.profile ? source.profile : "") +
                     "'\n";
            return false;
        }
        std::vector<uint32_t> spirv;
        if (!hlslToSpirv(source, stage, spirv, errors)) return false;
        CompiledShader shader;
        std::string backEndErrors;
        if (!spirvToShader(stage, std::move(spirv), shader, backEndErrors,
                           std::string_view(source.text, source.length))) {
            errors = where + backEndErrors;
            return false;
        }
        out = std::move(shader);
        return true;
    } catch (const std::bad_alloc &) {
        errors = where + "error: the compiler ran out of memory on this source\n";
    } catch (const std::exception &e) {
        errors = where + "error: the shader cannot be translated: " + e.what() + "\n";
    } catch (...) {
        errors = where + "error: the shader cannot be translated\n";
    }
    return false;
}

bool compileHlsl(const HlslSource &source, CompiledShader &out, std::string &errors) {
    if (!quirks::kHlslFrontEndCrashesOnSomeSources) return compileHlslInProcess(source, out, errors);
    errors.clear();
    const std::string key = shaderCacheFolder().empty() ? std::string() : shaderCacheKey(source);
    if (!key.empty() && shaderCacheLoad(key, out)) return true;
    const bool compiled = quirks::kHlslFrontEndCrashesOnSomeSources ? compileInCompilerProcess(source, out, errors)
                                                                    : compileHlslInProcess(source, out, errors);
    if (!compiled) return false;
    if (!key.empty()) shaderCacheStore(key, out);
    return true;
}

}  // namespace zd::d3d10
