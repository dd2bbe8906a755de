// The include expansion is textual, ahead of the preprocessor: the handler is the caller's object,
// and the compile itself runs in the compiler's own process.
#include "SourceLines.h"

#include <cctype>
#include <cstdlib>
#include <set>
#include <vector>

namespace zd::d3d10 {
namespace {

// The caller's own text is depth 0 and includes are opened while depth is below this, so a file
// that includes itself stops after 32 nested openings and its next #include line is left in the
// text.
constexpr int kMaxDepth = 32;
constexpr size_t kMaxBytes = size_t(64) << 20;  // of expanded text: includes cannot multiply without end

// What parseDirective found on one line. For Include, name is the file to open; for Line, it is
// the new file name, empty when the directive gives only a number, and line is the number of the
// line that follows.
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
        // An #include that names its file through a macro returns here with kind None, so callers
        // treat it as ordinary text.
        if (i >= line.size() || (line[i] != '"' && line[i] != '<')) return d;
        const char close = line[i] == '"' ? '"' : '>';
        const size_t end = line.find(close, i + 1);
        if (end == std::string_view::npos || end == i + 1) return d;
        d.name = std::string(line.substr(i + 1, end - i - 1));
        if (d.name.find_first_of("\"\\") != std::string::npos) return d;
        d.system = close == '>';
        d.kind = Directive::Include;
    } else if (startsWord(line, i, "line")) {
        i = skipBlanks(line, i + 4);
        char *end = nullptr;
        // strtol needs a terminated string, which a string_view does not promise, hence the copy.
        // For `12 "a.hlsl"` it gives 12, and the search for the quote starts after the digits.
        const std::string rest(line.substr(i));
        const long n = std::strtol(rest.c_str(), &end, 10);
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

// `line` with the text of its comments blanked out; `open` says whether a block comment is open
// at its start, and is left saying whether one is open at its end.
std::string withoutComments(std::string_view line, bool &open) {
    std::string code(line);
    for (size_t i = 0; i < code.size(); ++i) {
        if (open) {
            if (code[i] == '*' && i + 1 < code.size() && code[i + 1] == '/') {
                open = false;
                code[i + 1] = ' ';
            }
            code[i] = code[i] == '\n' ? '\n' : ' ';
        } else if (code[i] == '/' && i + 1 < code.size() && code[i + 1] == '/') {
            for (; i < code.size() && code[i] != '\n'; ++i) code[i] = ' ';
        } else if (code[i] == '/' && i + 1 < code.size() && code[i + 1] == '*') {
            open = true;
            code[i] = code[i + 1] = ' ';
            ++i;
        } else if (code[i] == '"') {
            const size_t close = code.find('"', i + 1);
            if (close == std::string::npos) break;
            i = close;
        }
    }
    return code;
}

std::string lineDirective(long line, const std::string &name) {
    return "#line " + std::to_string(line) + (name.empty() ? std::string() : " \"" + name + "\"") + "\n";
}

// One object serves one whole expansion: total and onceOnly are shared by all levels of the
// recursion between expand and include, while the line number and comment state belong to each
// call of expand.
class Expander {
public:
    explicit Expander(ID3D10Include *handler) : handler(handler) {}

    // Copies text to out line by line, calling include for directives it can replace. The name is
    // taken by value because a #line may change it, and data is the handler's pointer for this
    // text, null at the top, passed back as the parent of nested includes.
    void expand(std::string_view text, std::string name, const void *data, int depth, std::string &out) {
        long line = 1;
        bool inComment = false;
        for (size_t start = 0; start < text.size();) {
            size_t end = text.find('\n', start);
            const size_t next = end == std::string_view::npos ? text.size() : end + 1;
            const std::string_view current = text.substr(start, next - start);
            const Directive d = inComment ? Directive{} : parseDirective(current);
            // Called only to carry inComment on to the next line; the blanked text is dropped, as
            // the output keeps its comments.
            withoutComments(current, inComment);
            start = next;
            if (d.kind == Directive::Line) {
                if (!d.name.empty()) name = d.name;
                line = d.line;
                out += current;
                continue;
            }
            // Files are known by the name in the directive or the last #line, so two spellings of
            // one path count as two files.
            if (d.kind == Directive::PragmaOnce) onceOnly.insert(name);
            if (d.kind == Directive::Include && onceOnly.count(d.name)) {
                // The blank line stands in for the directive, so the lines after it keep their
                // numbers without a #line.
                out += "\n";  // a file marked #pragma once, already in
                ++line;
                continue;
            }
            if (d.kind == Directive::Include && depth < kMaxDepth && include(d, data, depth, out)) {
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
        // A running sum over every file opened, never reduced, so repeated includes count each
        // time. Once it passes the limit, later includes are refused too, and nothing has been
        // written to out at that point.
        total += bytes;
        if (total > kMaxBytes) {
            handler->Close(data);
            return false;
        }
        out += lineDirective(1, d.name);
        expand(std::string_view(static_cast<const char *>(data), bytes), d.name, data, depth + 1, out);
        // Must follow expand, which reads the handler's memory through a string_view and hands the
        // same pointer to nested Open calls.
        handler->Close(data);
        return true;
    }

    ID3D10Include *handler;
    size_t total = 0;
    std::set<std::string> onceOnly;
};

bool identifierChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Whether `line` declares `name` at `at` with a register or as a constant buffer.
bool declaresAt(std::string_view line, size_t at, const std::string &name) {
    size_t before = at;
    while (before > 0 && (line[before - 1] == ' ' || line[before - 1] == '\t')) --before;
    for (std::string_view keyword : {"cbuffer", "tbuffer"})
        if (before >= keyword.size() && line.substr(before - keyword.size(), keyword.size()) == keyword &&
            (before == keyword.size() || !identifierChar(line[before - keyword.size() - 1])))
            return true;
    size_t i = skipBlanks(line, at + name.size());
    if (i < line.size() && line[i] == '[') {
        const size_t close = line.find(']', i);
        if (close == std::string_view::npos) return false;
        i = skipBlanks(line, close + 1);
    }
    if (i >= line.size() || line[i] != ':') return false;
    return startsWord(line, skipBlanks(line, i + 1), "register");
}

// "file:line: " of the declaration of `name`, or nothing.
std::string declarationPlace(std::string_view text, std::string file, const std::string &name) {
    // An empty name would be found at every position.
    if (name.empty()) return std::string();
    long line = 1;
    bool inComment = false;
    for (size_t start = 0; start < text.size();) {
        const size_t end = text.find('\n', start);
        const size_t next = end == std::string_view::npos ? text.size() : end + 1;
        // Saved before withoutComments updates inComment, because what matters is whether the line
        // began inside a comment.
        const bool commented = inComment;
        const std::string current = withoutComments(text.substr(start, next - start), inComment);
        const Directive d = commented ? Directive{} : parseDirective(current);
        start = next;
        if (d.kind == Directive::Line) {
            if (!d.name.empty()) file = d.name;
            line = d.line;
            continue;
        }
        for (size_t at = current.find(name); at != std::string::npos; at = current.find(name, at + 1)) {
            const size_t after = at + name.size();
            if ((at > 0 && identifierChar(current[at - 1])) ||
                (after < current.size() && identifierChar(current[after])))
                continue;
            if (declaresAt(current, at, name))
                return (file.empty() ? std::string() : file + ":") + std::to_string(line) + ": ";
        }
        ++line;
    }
    return std::string();
}

}  // namespace

std::string placeMessages(const std::string &messages, std::string_view text, const char *fileName) {
    const std::string file = fileName ? fileName : "";
    std::string out;
    for (size_t start = 0; start < messages.size();) {
        const size_t end = messages.find('\n', start);
        const size_t next = end == std::string::npos ? messages.size() : end + 1;
        const std::string message = messages.substr(start, next - start);
        start = next;
        std::vector<std::string> names;
        // Collects the texts between pairs of single quotes; an unpaired last quote ends the
        // search.
        for (size_t open = message.find('\''); open != std::string::npos;) {
            const size_t close = message.find('\'', open + 1);
            if (close == std::string::npos) break;
            names.push_back(message.substr(open + 1, close - open - 1));
            open = message.find('\'', close + 1);
        }
        std::string place;
        // Backwards, stopping at the first name with a place: for "'t' overlaps 's'", s is looked
        // up first and t only if s has no declaration.
        for (auto it = names.rbegin(); it != names.rend() && place.empty(); ++it)
            place = declarationPlace(text, file, *it);
        out += (place.empty() ? (file.empty() ? std::string() : file + ": ") : place) + message;
    }
    return out;
}

// Walks the text with the same numbering as expand. #line directives have no number of their own
// and are never returned. When #line makes a number occur twice in a file, the first such line
// wins, and file must match the directive's spelling exactly.
bool findLine(std::string_view text, const char *fileName, const std::string &file, long line, std::string &out) {
    std::string current = fileName ? fileName : "";
    long number = 1;
    for (size_t start = 0; start < text.size();) {
        const size_t end = text.find('\n', start);
        const size_t next = end == std::string_view::npos ? text.size() : end + 1;
        const std::string_view content =
            text.substr(start, (end == std::string_view::npos ? text.size() : end) - start);
        start = next;
        const Directive d = parseDirective(content);
        if (d.kind == Directive::Line) {
            if (!d.name.empty()) current = d.name;
            number = d.line;
            continue;
        }
        if (number == line && current == file) {
            out.assign(content);
            if (!out.empty() && out.back() == '\r') out.pop_back();
            return true;
        }
        ++number;
    }
    return false;
}

std::string expandIncludes(std::string_view text, const char *fileName, ID3D10Include *handler) {
    std::string out;
    if (!handler) return std::string(text);
    Expander(handler).expand(text, fileName ? fileName : "", nullptr, 0, out);
    return out;
}

}  // namespace zd::d3d10
