// The registry as a document of lines in the .reg text format: key headers, typed values and any
// line we do not understand, which is kept verbatim so a rewrite never loses what someone wrote.
// Both the file-backed registry and the scripted one keep their contents in this model.
#pragma once

#include <windows.h>

#include <cstdint>
#include <list>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zd::win32 {

struct RegistryData {
    DWORD type = REG_NONE;
    std::vector<uint8_t> bytes;
    bool operator==(const RegistryData &) const = default;
};

struct RegistryEntry {
    std::string name;  // as stored: lookups ignore case, the stored case is kept
    RegistryData data;
};

// ASCII case-insensitive comparison, which is what key and value lookups use.
bool equalsNoCase(std::string_view a, std::string_view b);

class RegistryDocument {
public:
    RegistryDocument() = default;
    // The index holds positions in this document's own lines: a copy builds its own.
    RegistryDocument(const RegistryDocument &other) : lines_(other.lines_), generation_(other.generation_) {}
    RegistryDocument &operator=(const RegistryDocument &other) {
        if (this != &other) {
            lines_ = other.lines_;
            generation_ = other.generation_;
            dropIndex();
        }
        return *this;
    }
    RegistryDocument(RegistryDocument &&other) noexcept
        : lines_(std::move(other.lines_)), generation_(other.generation_) {
        other.dropIndex();
    }
    RegistryDocument &operator=(RegistryDocument &&other) noexcept {
        if (this != &other) {
            lines_ = std::move(other.lines_);
            generation_ = other.generation_;
            dropIndex();
            other.dropIndex();
        }
        return *this;
    }

    // Parsing never fails: unreadable lines become kept lines.
    static RegistryDocument parse(std::string_view text);
    std::string serialize() const;

    // Key paths are full paths with the root, e.g. "HKEY_CURRENT_USER\SOFTWARE\Tarvo".
    // A key exists when it has a header or any key below it does.
    bool keyExists(std::string_view path) const;
    // Adds a header for a key that does not exist yet; returns whether anything changed.
    bool createKey(std::string_view path);

    // The values of a key in file order, the first of several with the same name only.
    std::vector<RegistryEntry> values(std::string_view path) const;
    std::optional<RegistryEntry> find(std::string_view path, std::string_view name) const;
    // Returns whether the document changed (false when the same type and bytes were already there).
    bool set(std::string_view path, std::string_view name, const RegistryData &data);
    bool remove(std::string_view path, std::string_view name);

    // The names of the keys directly below path, in the order they first appear, each once.
    std::vector<std::string> subKeys(std::string_view path) const;
    // Removes the key's sections (headers, values and the lines between them); its sub-keys are
    // the caller's to check. Returns whether anything was removed.
    bool removeKey(std::string_view path);

    // Bumped by every change, so callers can cache enumerations.
    uint64_t generation() const { return generation_; }
    bool empty() const { return lines_.empty(); }

private:
    enum class Kind { Kept, Header, Value };
    struct Line {
        Kind kind = Kind::Kept;
        std::string text;     // the original text (physical lines joined by '\n'); empty when rewritten
        std::string key;      // Header: the key path; Value: the key it belongs to
        RegistryEntry entry;  // Value only
        bool rewritten = false;
    };
    // A list, so that a line inserted in the middle of the document moves no other line: the
    // iterators the index holds stay valid across inserts, and a save that adds n values to a
    // section followed by another costs n steps, not n times the length of the file.
    using Lines = std::list<Line>;
    std::optional<Lines::iterator> findLine(std::string_view path, std::string_view name) const;
    void buildIndex() const;
    void dropIndex() {
        index_.clear();
        sectionEnds_.clear();
        indexValid_ = false;
    }
    Lines::iterator insertionPoint(std::string_view path);
    static std::string formatValue(const RegistryEntry &entry);

    mutable Lines lines_;
    uint64_t generation_ = 0;
    // Value lookups go through an index of (key, name) folded to lower case -> the first line
    // that holds it, so loading a file of n values costs n lookups, not n times n line scans.
    // Beside it, each key's last header or value line (folded key -> line), where the key's next
    // new value goes. Both are kept up to date by inserts and rebuilt lazily after a removal.
    mutable std::unordered_map<std::string, Lines::iterator> index_;
    mutable std::unordered_map<std::string, Lines::iterator> sectionEnds_;
    mutable bool indexValid_ = false;
};

// Key path helpers shared by the registry front ends.
std::string joinKeyPath(std::string_view parent, std::string_view sub);
bool validKeyName(std::string_view sub);
bool validValueName(std::string_view name);

}  // namespace zd::win32
