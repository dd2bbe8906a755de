// compileHlsl: profile check, HLSL to SPIR-V, SPIR-V to the device's GLSL and reflection. glslang's
// HLSL front end crashes on some malformed sources (a pixel shader compiled with a vertex profile
// is enough), so the work runs in the compiler's own child process (CompilerProcess.cpp; Quirks.h:
// kHlslFrontEndCrashesOnSomeSources) and only its serialised result comes back: a crash or a hang
// there becomes an error text here, never the end of the program. Results are cached on disk
// (ShaderCache.cpp).
#include "HlslCompiler.h"

#include "Quirks.h"

#include <cstring>
#include <exception>
#include <mutex>
#include <new>
#include <unordered_map>

#include "CompilerProcess.h"
#include "ShaderCache.h"
#include "SourceLines.h"

namespace zd::d3d10 {
namespace {

// A compile answered from the cache, with what compiling it afresh takes: the key and an owned
// copy of the source.
struct CachedCompile {
    std::string key, text, fileName, entryPoint, profile;
    bool named = false, hasEntry = false, hasProfile = false, rowMajor = false;
    std::vector<std::pair<std::string, std::string>> defines;

    HlslSource source() const {
        HlslSource s;
        s.text = text.data();
        s.length = text.size();
        s.fileName = named ? fileName.c_str() : nullptr;
        s.entryPoint = hasEntry ? entryPoint.c_str() : nullptr;
        s.profile = hasProfile ? profile.c_str() : nullptr;
        s.rowMajor = rowMajor;
        s.defines = defines;
        return s;
    }
};

// By the checksum of the code bytes the device will be given.
struct CachedCompiles {
    std::mutex mutex;
    std::unordered_map<uint64_t, CachedCompile> byCode;
};
CachedCompiles &cachedCompiles() {
    static CachedCompiles c;
    return c;
}

void rememberCachedCompile(const std::string &key, const HlslSource &source, const CompiledShader &shader) {
    CachedCompile c;
    c.key = key;
    c.text.assign(source.text ? source.text : "", source.text ? source.length : 0);
    c.named = source.fileName != nullptr;
    if (c.named) c.fileName = source.fileName;
    c.hasEntry = source.entryPoint != nullptr;
    if (c.hasEntry) c.entryPoint = source.entryPoint;
    c.hasProfile = source.profile != nullptr;
    if (c.hasProfile) c.profile = source.profile;
    c.rowMajor = source.rowMajor;
    c.defines = source.defines;
    const std::vector<uint8_t> code = serializeCompiledShader(shader);
    CachedCompiles &all = cachedCompiles();
    std::lock_guard<std::mutex> lock(all.mutex);
    all.byCode[shaderCacheChecksum(code.data(), code.size())] = std::move(c);
}

}  // namespace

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
            errors = placeMessages(backEndErrors, std::string_view(source.text, source.length), source.fileName);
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
    // The user's records first, then those the program was built with.
    if (!key.empty() && (shaderCacheLoad(key, out) || shippedShaderLoad(key, out))) {
        rememberCachedCompile(key, source, out);
        return true;
    }
    const bool compiled = quirks::kHlslFrontEndCrashesOnSomeSources ? compileInCompilerProcess(source, out, errors)
                                                                    : compileHlslInProcess(source, out, errors);
    if (!compiled) return false;
    if (!key.empty() && errors.empty()) shaderCacheStore(key, out);
    return true;
}

std::vector<uint8_t> recompileRefusedShader(const void *code, size_t size) {
    if (!code) return {};
    CachedCompile cached;
    {
        CachedCompiles &all = cachedCompiles();
        std::lock_guard<std::mutex> lock(all.mutex);
        auto it = all.byCode.find(shaderCacheChecksum(code, size));
        if (it == all.byCode.end()) return {};
        cached = std::move(it->second);
        all.byCode.erase(it);
    }
    shaderCacheDrop(cached.key);
    const HlslSource source = cached.source();
    CompiledShader fresh;
    std::string errors;
    const bool compiled = quirks::kHlslFrontEndCrashesOnSomeSources ? compileInCompilerProcess(source, fresh, errors)
                                                                    : compileHlslInProcess(source, fresh, errors);
    if (!compiled) return {};
    shaderCacheStore(cached.key, fresh);
    std::vector<uint8_t> bytes = serializeCompiledShader(fresh);
    // The same record again: the device's refusal is about the shader, not about the cache.
    if (bytes.size() == size && std::memcmp(bytes.data(), code, size) == 0) return {};
    return bytes;
}

}  // namespace zd::d3d10
