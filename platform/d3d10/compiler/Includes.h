// #include through the caller's include handler, for D3DX10CompileFromMemory.
#pragma once

#include <d3dcommon.h>

#include <string>
#include <string_view>

namespace zd::d3d10 {

// `text` with each #include directive whose file `handler` opens replaced by that file's text,
// itself expanded, between #line directives: messages then name the included file as the
// directive writes it and its own lines, and the lines after it keep their numbers. A directive
// the handler cannot open, one nested too deep, or one that names its file through a macro stays
// as it is, for the preprocessor to refuse where it stands (it need not: it may sit in a
// conditional block that is left out). Every file opened is closed again before this returns.
std::string expandIncludes(std::string_view text, const char *fileName, ID3D10Include *handler);

}  // namespace zd::d3d10
