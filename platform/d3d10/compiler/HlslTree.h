// Passes over glslang's parse tree (HlslTree.cpp).
#pragma once

#include <string>

namespace glslang {
class TIntermediate;
}

namespace zd::d3d10 {

// Rewrites multi-element matrix swizzles (m._m00_m11, m._11_22) into what the SPIR-V generator
// translates.
void expandMatrixSwizzles(glslang::TIntermediate &tree);

// "file:line: " of the definition of the function glslang names `mangledName` ("f(f1;"), or
// nothing when the tree does not hold it.
std::string functionLocation(const glslang::TIntermediate &tree, const std::string &mangledName,
                             const std::string &fallbackFile);

}  // namespace zd::d3d10
