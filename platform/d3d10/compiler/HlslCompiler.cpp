// compileHlsl: profile check, HLSL to SPIR-V, SPIR-V to the device's GLSL and reflection. The two
// libraries below throw on some inputs; nothing they throw leaves this function.
#include "HlslCompiler.h"

#include <exception>

namespace zd::d3d10 {

bool compileHlsl(const HlslSource &source, CompiledShader &out, std::string &errors) {
    errors.clear();
    const std::string where = messagePrefix(source.fileName);
    try {
        ShaderStage stage;
        if (!stageFromProfile(source.profile, stage)) {
            errors = where + "error: unsupported shader profile '" +
                     std::string(source.profile ? source.profile : "") + "'\n";
            return false;
        }
        std::vector<uint32_t> spirv;
        if (!hlslToSpirv(source, stage, spirv, errors)) return false;
        CompiledShader shader;
        std::string backEndErrors;
        if (!spirvToShader(stage, std::move(spirv), shader, backEndErrors)) {
            errors = where + backEndErrors;
            return false;
        }
        out = std::move(shader);
        return true;
    } catch (const std::exception &e) {
        errors = where + "error: the shader cannot be translated: " + e.what() + "\n";
    } catch (...) {
        errors = where + "error: the shader cannot be translated\n";
    }
    return false;
}

}  // namespace zd::d3d10
