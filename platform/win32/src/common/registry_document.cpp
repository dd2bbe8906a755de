// The .reg text model: parsing that keeps what it cannot read, lookups that ignore case, and a
// serializer that reproduces every untouched line byte for byte.
#include "registry_document.h"

#include <cctype>
#include <cstdio>
#include <unordered_set>

namespace zd::win32 {
namespace {

constexpr std::string_view kSignature = "Windows Registry Editor Version 5.00";

char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

std::string lowered(std::string_view s) {
    std::string out(s);
    for (char &c : out) c = lowerAscii(c);
    return out;
}

std::string_view trim(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r')) --e;
    return s.substr(b, e - b);
}

bool startsWithNoCase(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && equalsNoCase(s.substr(0, prefix.size()), prefix);
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A quoted string with the format's two escapes (\\ and \"); pos ends after the closing quote.
bool parseQuoted(std::string_view s, size_t &pos, std::string &out) {
    if (pos >= s.size() || s[pos] != '"') return false;
    out.clear();
    for (++pos; pos < s.size(); ++pos) {
        char c = s[pos];
        if (c == '"') {
            ++pos;
            return true;
        }
        if (c == '\\') {
            if (pos + 1 >= s.size() || (s[pos + 1] != '\\' && s[pos + 1] != '"')) return false;
            c = s[++pos];
        }
        out.push_back(c);
    }
    return false;  // no closing quote
}

bool parseHexNumber(std::string_view s, uint32_t &value) {
    if (s.empty() || s.size() > 8) return false;
    value = 0;
    for (char c : s) {
        int d = hexDigit(c);
        if (d < 0) return false;
        value = (value << 4) | uint32_t(d);
    }
    return true;
}

bool parseHexBytes(std::string_view s, std::vector<uint8_t> &out) {
    out.clear();
    s = trim(s);
    if (s.empty()) return true;
    size_t start = 0;
    while (true) {
        size_t comma = s.find(',', start);
        std::string_view token = trim(s.substr(start, comma == std::string_view::npos ? s.npos : comma - start));
        uint32_t v = 0;
        if (token.size() > 2 || !parseHexNumber(token, v)) return false;
        out.push_back(uint8_t(v));
        if (comma == std::string_view::npos) return true;
        start = comma + 1;
    }
}

// One logical value line: "name"=data or @=data.
bool parseValue(std::string_view s, RegistryEntry &entry) {
    size_t pos = 0;
    if (s.empty()) return false;
    if (s[0] == '@') {
        entry.name.clear();
        pos = 1;
    } else if (!parseQuoted(s, pos, entry.name)) {
        return false;
    }
    // A name with a zero byte in it cannot be named through the API (every name is a C string):
    // it would read as a shorter name and shadow or duplicate the real one. Such a line is kept
    // as text and skipped, like any other line we cannot read.
    if (entry.name.find('\0') != std::string::npos) return false;
    std::string_view rest = trim(s.substr(pos));
    if (rest.empty() || rest[0] != '=') return false;
    rest = trim(rest.substr(1));
    RegistryData &data = entry.data;
    if (!rest.empty() && rest[0] == '"') {
        std::string text;
        size_t p = 0;
        if (!parseQuoted(rest, p, text) || !trim(rest.substr(p)).empty()) return false;
        data.type = REG_SZ;
        data.bytes.assign(text.begin(), text.end());
        data.bytes.push_back(0);
        return true;
    }
    if (startsWithNoCase(rest, "dword:")) {
        uint32_t v = 0;
        if (!parseHexNumber(trim(rest.substr(6)), v)) return false;
        data.type = REG_DWORD;
        data.bytes = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
        return true;
    }
    if (startsWithNoCase(rest, "hex:")) {
        data.type = REG_BINARY;
        return parseHexBytes(rest.substr(4), data.bytes);
    }
    if (startsWithNoCase(rest, "hex(")) {
        size_t close = rest.find(')');
        uint32_t type = 0;
        if (close == rest.npos || close + 1 >= rest.size() || rest[close + 1] != ':' ||
            !parseHexNumber(rest.substr(4, close - 4), type))
            return false;
        data.type = type;
        return parseHexBytes(rest.substr(close + 2), data.bytes);
    }
    return false;
}

std::string quote(std::string_view s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '\\' || c == '"') out.push_back('\\');
        out.push_back(c);
    }
    out.push_back('"');
    return out;
}

// A REG_SZ that can be written as "text": one terminating zero and nothing that would break a line.
bool printableString(const std::vector<uint8_t> &b) {
    if (b.empty() || b.back() != 0) return false;
    for (size_t i = 0; i + 1 < b.size(); ++i)
        if (b[i] < 0x20 || b[i] == 0x7f) return false;
    return true;
}

std::string hexList(const std::vector<uint8_t> &b) {
    std::string out;
    char buf[4];
    for (size_t i = 0; i < b.size(); ++i) {
        std::snprintf(buf, sizeof buf, i ? ",%02x" : "%02x", b[i]);
        out += buf;
    }
    return out;
}

bool isHeaderText(std::string_view t) { return t.size() >= 2 && t.front() == '[' && t.back() == ']'; }

// The index's key: the key path and the value name, folded to lower case. A key path cannot hold
// a line end, so '\n' separates the two unambiguously.
std::string indexKey(std::string_view path, std::string_view name) {
    std::string out = lowered(path);
    out += '\n';
    for (char c : name) out += lowerAscii(c);
    return out;
}

bool childOrSelf(std::string_view key, std::string_view path) {
    if (key.size() < path.size() || !equalsNoCase(key.substr(0, path.size()), path)) return false;
    return key.size() == path.size() || key[path.size()] == '\\';
}

}  // namespace

bool equalsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
    return true;
}

RegistryDocument RegistryDocument::parse(std::string_view text) {
    std::vector<std::string_view> physical;
    for (size_t start = 0; start < text.size();) {
        size_t nl = text.find('\n', start);
        if (nl == text.npos) nl = text.size();
        physical.push_back(text.substr(start, nl - start));
        start = nl + 1;
    }

    RegistryDocument doc;
    std::string currentKey;
    bool inKey = false;
    for (size_t i = 0; i < physical.size(); ++i) {
        std::string_view t = trim(physical[i]);
        Line line;
        line.text = std::string(physical[i]);
        if (isHeaderText(t) && t[1] != '-') {
            std::string_view key = t.substr(1, t.size() - 2);
            while (!key.empty() && key.back() == '\\') key.remove_suffix(1);
            if (!key.empty()) {
                line.kind = Kind::Header;
                line.key = std::string(key);
                currentKey = line.key;
                inKey = true;
            }
            doc.lines_.push_back(std::move(line));
            continue;
        }
        if (inKey && !t.empty() && (t[0] == '"' || t[0] == '@')) {
            // Long hex data continues on the next lines after a trailing backslash.
            std::string logical(t);
            while (!logical.empty() && logical.back() == '\\' && i + 1 < physical.size()) {
                std::string_view next = trim(physical[i + 1]);
                if (!next.empty() && (next[0] == '[' || next[0] == '"' || next[0] == '@')) break;
                logical.pop_back();
                logical += next;
                line.text += '\n';
                line.text += physical[++i];
            }
            if (parseValue(logical, line.entry)) {
                line.kind = Kind::Value;
                line.key = currentKey;
            }
        }
        doc.lines_.push_back(std::move(line));
    }
    return doc;
}

std::string RegistryDocument::formatValue(const RegistryEntry &e) {
    std::string out = e.name.empty() ? std::string("@") : quote(e.name);
    out += '=';
    const auto &b = e.data.bytes;
    char buf[32];
    if (e.data.type == REG_DWORD && b.size() == 4) {
        uint32_t v = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
        std::snprintf(buf, sizeof buf, "dword:%08x", v);
        out += buf;
    } else if (e.data.type == REG_SZ && printableString(b)) {
        out += quote(std::string_view(reinterpret_cast<const char *>(b.data()), b.size() - 1));
    } else if (e.data.type == REG_BINARY) {
        out += "hex:" + hexList(b);
    } else {
        std::snprintf(buf, sizeof buf, "hex(%x):", unsigned(e.data.type));
        out += buf + hexList(b);
    }
    return out;
}

std::string RegistryDocument::serialize() const {
    std::string out;
    for (const Line &line : lines_) {
        out += line.rewritten ? formatValue(line.entry) : line.text;
        out += '\n';
    }
    return out;
}

bool RegistryDocument::keyExists(std::string_view path) const {
    for (const Line &line : lines_)
        if (line.kind == Kind::Header && childOrSelf(line.key, path)) return true;
    return false;
}

bool RegistryDocument::createKey(std::string_view path) {
    if (keyExists(path)) return false;
    insertionPoint(path);
    return true;
}

void RegistryDocument::buildIndex() const {
    index_.clear();
    sectionEnds_.clear();
    index_.reserve(lines_.size());
    for (auto it = lines_.begin(); it != lines_.end(); ++it) {
        if (it->kind == Kind::Value) index_.emplace(indexKey(it->key, it->entry.name), it);  // first wins
        // A later section of the same key takes over: new values go to the key's last section.
        if (it->kind == Kind::Value || it->kind == Kind::Header) sectionEnds_[lowered(it->key)] = it;
    }
    indexValid_ = true;
}

std::optional<RegistryDocument::Lines::iterator> RegistryDocument::findLine(std::string_view path,
                                                                            std::string_view name) const {
    if (!indexValid_) buildIndex();
    auto it = index_.find(indexKey(path, name));
    if (it == index_.end()) return std::nullopt;
    return it->second;
}

std::vector<RegistryEntry> RegistryDocument::values(std::string_view path) const {
    std::vector<RegistryEntry> out;
    std::unordered_set<std::string> seen;
    for (const Line &l : lines_)
        if (l.kind == Kind::Value && equalsNoCase(l.key, path) && seen.insert(lowered(l.entry.name)).second)
            out.push_back(l.entry);
    return out;
}

std::optional<RegistryEntry> RegistryDocument::find(std::string_view path, std::string_view name) const {
    if (auto i = findLine(path, name)) return (*i)->entry;
    return std::nullopt;
}

// Where a new value of the key goes: after the last value of its last section (or its header),
// or a new section at the end of the document when the key has none (the header is added here).
RegistryDocument::Lines::iterator RegistryDocument::insertionPoint(std::string_view path) {
    if (!indexValid_) buildIndex();
    if (auto end = sectionEnds_.find(lowered(path)); end != sectionEnds_.end()) return std::next(end->second);
    if (lines_.empty()) lines_.push_back({Kind::Kept, std::string(kSignature), {}, {}, false});
    const Line &last = lines_.back();
    if (last.rewritten || !trim(last.text).empty()) lines_.push_back({Kind::Kept, "", {}, {}, false});
    lines_.push_back({Kind::Header, "[" + std::string(path) + "]", std::string(path), {}, false});
    sectionEnds_[lowered(path)] = std::prev(lines_.end());
    ++generation_;
    return lines_.end();
}

bool RegistryDocument::set(std::string_view path, std::string_view name, const RegistryData &data) {
    if (auto i = findLine(path, name)) {
        Line &l = **i;
        if (l.entry.data == data) return false;
        l.entry.data = data;
        l.rewritten = true;
        ++generation_;
        return true;
    }
    auto at = insertionPoint(path);
    auto line = lines_.insert(at, Line{Kind::Value, "", std::string(path), {std::string(name), data}, true});
    index_.emplace(indexKey(path, name), line);
    sectionEnds_[lowered(path)] = line;
    ++generation_;
    return true;
}

bool RegistryDocument::remove(std::string_view path, std::string_view name) {
    auto i = findLine(path, name);
    if (!i) return false;
    lines_.erase(*i);
    indexValid_ = false;  // the index and the section ends may name the erased line
    ++generation_;
    return true;
}

std::vector<std::string> RegistryDocument::subKeys(std::string_view path) const {
    std::vector<std::string> out;
    std::unordered_set<std::string> seen;
    for (const Line &l : lines_) {
        if (l.kind != Kind::Header || l.key.size() <= path.size() || !childOrSelf(l.key, path)) continue;
        std::string_view rest = std::string_view(l.key).substr(path.size() + 1);
        std::string_view name = rest.substr(0, rest.find('\\'));
        if (!name.empty() && seen.insert(lowered(name)).second) out.emplace_back(name);
    }
    return out;
}

bool RegistryDocument::removeKey(std::string_view path) {
    bool removed = false;
    bool inSection = false;
    for (auto i = lines_.begin(); i != lines_.end();) {
        const Line &l = *i;
        // A section runs from its header to the next line that opens one, recognised or not.
        if (l.kind == Kind::Header || (l.kind == Kind::Kept && !trim(l.text).empty() && trim(l.text)[0] == '['))
            inSection = l.kind == Kind::Header && equalsNoCase(l.key, path);
        if (inSection) {
            removed = true;
            i = lines_.erase(i);
        } else {
            ++i;
        }
    }
    if (removed) {
        indexValid_ = false;
        ++generation_;
    }
    return removed;
}

std::string joinKeyPath(std::string_view parent, std::string_view sub) {
    while (!sub.empty() && sub.back() == '\\') sub.remove_suffix(1);
    if (sub.empty()) return std::string(parent);
    return std::string(parent) + "\\" + std::string(sub);
}

// Key names the file can hold: no empty components, nothing that would end a line.
bool validKeyName(std::string_view sub) {
    while (!sub.empty() && sub.back() == '\\') sub.remove_suffix(1);
    if (sub.empty()) return true;
    if (sub.front() == '\\' || sub.find("\\\\") != sub.npos) return false;
    size_t component = 0;
    for (char c : sub) {
        if (static_cast<unsigned char>(c) < 0x20) return false;
        component = c == '\\' ? 0 : component + 1;
        if (component > 255) return false;
    }
    return true;
}

bool validValueName(std::string_view name) {
    return name.size() <= 16383 && name.find_first_of(std::string_view("\r\n\0", 3)) == name.npos;
}

}  // namespace zd::win32
