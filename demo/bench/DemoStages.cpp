// One stage of a .shd file through the layer's compiler, in process.
#include "DemoStages.h"

#include <fstream>
#include <sstream>

namespace demo_bench {

bool compileStage(const std::string &shd, const char *marker, const char *profile, zd::d3d10::CompiledShader &out,
                  std::string &errors) {
    std::ifstream in(shd, std::ios::binary);
    if (!in) {
        errors = "cannot read " + shd;
        return false;
    }
    std::stringstream s;
    s << in.rdbuf();
    const std::string text = s.str();
    const std::string section = marker;
    const size_t at = text.find(section);
    if (at == std::string::npos) {
        errors = "no " + section + " in " + shd;
        return false;
    }
    const size_t body = at + section.size();
    // A section ends at the next bracket that opens a line, so an indented [unroll] stays inside
    // the stage, while an attribute at column zero would cut it short.
    const size_t end = text.find("\n[", body);
    // The header stops at the first bracket anywhere in the file, so an array declaration there
    // would truncate it. The last section has no bracket line after it and takes the rest of the
    // text.
    const std::string stage =
        text.substr(0, text.find('[')) + text.substr(body, end == std::string::npos ? std::string::npos : end - body);
    // With no slash, npos + 1 wraps to 0 and the whole name is kept; "run/compress.shd" gives
    // "compress.shd".
    const std::string fileName = shd.substr(shd.find_last_of('/') + 1);
    zd::d3d10::HlslSource source;
    // The c_str() pointers hold only while stage and fileName live unchanged, so both must outlast
    // the compile call.
    source.text = stage.c_str();
    source.length = stage.size();
    source.fileName = fileName.c_str();
    source.profile = profile;
    source.rowMajor = true;
    return zd::d3d10::compileHlslInProcess(source, out, errors);
}

}  // namespace demo_bench
