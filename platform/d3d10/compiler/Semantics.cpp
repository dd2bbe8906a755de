// Semantic parsing: the name and index every stage's signature is matched by.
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

}  // namespace zd::d3d10
