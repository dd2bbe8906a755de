// Semantic parsing and the fixed semantic-to-location table shared by every stage.
#include "Semantics.h"

namespace zd::d3d10 {

void splitSemantic(const std::string &semantic, std::string &name, uint32_t &index) {
    size_t digits = semantic.size();
    while (digits > 0 && semantic[digits - 1] >= '0' && semantic[digits - 1] <= '9') --digits;
    // More digits than fit are kept in the name rather than wrapped into a wrong index.
    if (semantic.size() - digits > 9) digits = semantic.size();
    name = semantic.substr(0, digits);
    for (char &c : name)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    index = 0;
    for (size_t i = digits; i < semantic.size(); ++i) index = index * 10 + uint32_t(semantic[i] - '0');
}

uint32_t varyingLocation(const std::string &name, uint32_t index) {
    if (name == "TEXCOORD" && index < 16) return index;
    if (name == "COLOR" && index < 8) return 16 + index;
    if (index == 0) {
        static const char *const kNamed[] = {"POSITION", "NORMAL", "TANGENT", "BINORMAL",
                                             "BLENDWEIGHT", "BLENDINDICES", "PSIZE", "FOG"};
        for (uint32_t i = 0; i < 8; ++i)
            if (name == kNamed[i]) return 24 + i;
    }
    // FNV-1a over the name and the index: fixed across runs and builds, so every stage agrees.
    uint32_t h = 2166136261u;
    for (char c : name) h = (h ^ uint8_t(c)) * 16777619u;
    h = (h ^ index) * 16777619u;
    return 24 + h % 8;
}

}  // namespace zd::d3d10
