// Work on HLSL text by its lines, as the preprocessor numbers them (#line directives followed):
// #include through the caller's include handler, and the places of declarations for messages
// that come from past the parser.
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

// `messages` ("error: texture 't' is bound outside ...", one a line) with each line given the
// place of the declaration of the last name it quotes that `text` declares with a register
// ("t : register(t200)") or as a constant buffer ("cbuffer C"), trying the first name after it:
// "file:line: error: ...". A line without such a declaration gets "file: ", as before.
std::string placeMessages(const std::string &messages, std::string_view text, const char *fileName);

// The text of line `line` of file `file` as the preprocessor numbers `text` (whose own name is
// `fileName`), without its line feed; false when no line of `text` is numbered so.
bool findLine(std::string_view text, const char *fileName, const std::string &file, long line, std::string &out);

}  // namespace zd::d3d10
