// The expansion is textual, ahead of the preprocessor: the handler is the caller's object, and the
// compile itself runs in the compiler's own process.
#include "Includes.h"

#include <cctype>
#include <cstdlib>
#include <set>

namespace zd::d3d10 {
namespace {

// The caller's own text is depth 0 and a file is opened while the depth is below this, so the
// deepest file expanded is at depth 32. This is what ends a file that includes itself.
constexpr int kMaxDepth = 32;
constexpr size_t kMaxBytes = size_t(64) << 20;  // of expanded text: includes cannot multiply without end

// What parseDirective made of one line. `kind` is set last, so None means the other fields don't
// count, even where `name` was already filled in.
struct Directive {
    enum Kind { None, Include, Line, PragmaOnce } kind = None;
    bool system = false;  // <name> rather than "name"
    std::string name;
    long line = 0;
};

size_t skipBlanks(std::string_view s, size_t i) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    return i;
}

// Matches a whole word: "include" is found in `include"a.h"` but not in "includes". `i` may equal
// s.size() but not pass it, as substr throws beyond the end.
bool startsWord(std::string_view s, size_t i, std::string_view word) {
    return s.substr(i, word.size()) == word &&
           (i + word.size() == s.size() ||
            !(std::isalnum(static_cast<unsigned char>(s[i + word.size()])) || s[i + word.size()] == '_'));
}

// The directive a line holds, when it starts (after blanks) with '#'.
Directive parseDirective(std::string_view line) {
    Directive d;
    size_t i = skipBlanks(line, 0);
    if (i >= line.size() || line[i] != '#') return d;
    i = skipBlanks(line, i + 1);
    if (startsWord(line, i, "include")) {
        i = skipBlanks(line, i + 7);
        if (i >= line.size() || (line[i] != '"' && line[i] != '<')) return d;
        const char close = line[i] == '"' ? '"' : '>';
        const size_t end = line.find(close, i + 1);
        if (end == std::string_view::npos || end == i + 1) return d;
        d.name = std::string(line.substr(i + 1, end - i - 1));
        // The name is later put between quotes in a #line directive, where a quote or backslash
        // could change its meaning, so such an #include is left unexpanded.
        if (d.name.find_first_of("\"\\") != std::string::npos) return d;
        d.system = close == '>';
        d.kind = Directive::Include;
    } else if (startsWord(line, i, "line")) {
        i = skipBlanks(line, i + 4);
        char *end = nullptr;
        const std::string rest(line.substr(i));
        const long n = std::strtol(rest.c_str(), &end, 10);
        // No digits, as in `#line COUNT`: the number is unknown before the preprocessor runs, so
        // the line counts as ordinary text.
        if (end == rest.c_str()) return d;
        d.line = n;
        const size_t quote = rest.find('"', size_t(end - rest.c_str()));
        if (quote != std::string::npos) {
            const size_t close = rest.find('"', quote + 1);
            if (close != std::string::npos) d.name = rest.substr(quote + 1, close - quote - 1);
        }
        d.kind = Directive::Line;
    } else if (startsWord(line, i, "pragma")) {
        i = skipBlanks(line, i + 6);
        if (startsWord(line, i, "once")) d.kind = Directive::PragmaOnce;
    }
    return d;
}

// Whether a block comment is still open at the end of `line`, given whether one was at its start.
bool commentOpenAfter(std::string_view line, bool open) {
    for (size_t i = 0; i < line.size(); ++i) {
        if (open) {
            if (line[i] == '*' && i + 1 < line.size() && line[i + 1] == '/') open = false, ++i;
        } else if (line[i] == '/' && i + 1 < line.size() && line[i + 1] == '/') {
            return false;
        } else if (line[i] == '/' && i + 1 < line.size() && line[i + 1] == '*') {
            open = true, ++i;
        } else if (line[i] == '"') {
            const size_t close = line.find('"', i + 1);
            if (close == std::string_view::npos) return false;
            i = close;
        }
    }
    return open;
}

std::string lineDirective(long line, const std::string &name) {
    return "#line " + std::to_string(line) + (name.empty() ? std::string() : " \"" + name + "\"") + "\n";
}

class Expander {
public:
    explicit Expander(ID3D10Include *handler) : handler(handler) {}

    // Copies `text` to `out` line by line and recurses through include(). `name` is a copy because
    // a #line in this file renames this level alone. `data` is the handler's pointer for this
    // file, handed to Open as the parent of whatever is included here.
    void expand(std::string_view text, std::string name, const void *data, int depth, std::string &out) {
        long line = 1;
        bool inComment = false;
        for (size_t start = 0; start < text.size();) {
            size_t end = text.find('\n', start);
            const size_t next = end == std::string_view::npos ? text.size() : end + 1;
            const std::string_view current = text.substr(start, next - start);
            // Needs the comment state from the start of the line, so it must run before
            // `inComment` is updated.
            const Directive d = inComment ? Directive{} : parseDirective(current);
            inComment = commentOpenAfter(current, inComment);
            start = next;
            if (d.kind == Directive::Line) {
                if (!d.name.empty()) name = d.name;
                line = d.line;
                out += current;
                continue;
            }
            // Recorded while the file is still being expanded, so a later include of itself is
            // dropped too. Names are compared as written.
            if (d.kind == Directive::PragmaOnce) onceOnly.insert(name);
            if (d.kind == Directive::Include && onceOnly.count(d.name)) {
                out += "\n";  // a file marked #pragma once, already in
                ++line;
                continue;
            }
            // include() leaves `out` untouched when it returns false, so falling through copies
            // the directive exactly once.
            if (d.kind == Directive::Include && depth < kMaxDepth && include(d, data, depth, out)) {
                // The newline ends an included last line that has none; without it #line would be
                // glued to that text.
                out += "\n" + lineDirective(line + 1, name);
                ++line;
                continue;
            }
            out += current;
            ++line;
        }
    }

private:
    bool include(const Directive &d, const void *parent, int depth, std::string &out) {
        const void *data = nullptr;
        UINT bytes = 0;
        if (FAILED(handler->Open(d.system ? D3D10_INCLUDE_SYSTEM : D3D10_INCLUDE_LOCAL, d.name.c_str(), parent, &data,
                                 &bytes)))
            return false;
        if (!data) bytes = 0;
        // Summed over the whole expansion: a file opened twice counts twice, and a refused file's
        // size stays in.
        total += bytes;
        if (total > kMaxBytes) {
            handler->Close(data);
            return false;
        }
        out += lineDirective(1, d.name);
        // The view points into the handler's memory and nested Open calls receive `data`, so Close
        // has to wait until expand returns.
        expand(std::string_view(static_cast<const char *>(data), bytes), d.name, data, depth + 1, out);
        handler->Close(data);
        return true;
    }

    ID3D10Include *handler;
    size_t total = 0;
    std::set<std::string> onceOnly;
};

}  // namespace

std::string expandIncludes(std::string_view text, const char *fileName, ID3D10Include *handler) {
    std::string out;
    if (!handler) return std::string(text);
    Expander(handler).expand(text, fileName ? fileName : "", nullptr, 0, out);
    return out;
}

}  // namespace zd::d3d10
