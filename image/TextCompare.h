// Case-insensitive comparison of file extensions and format names, in ASCII, the same on every
// platform (strcasecmp is POSIX's, _stricmp Windows'; neither is standard C++).
#pragma once

namespace image_text {

inline char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

inline bool equalNoCase(const char *a, const char *b) {
    for (; *a && asciiLower(*a) == asciiLower(*b); ++a, ++b) {
    }
    return asciiLower(*a) == asciiLower(*b);
}

}  // namespace image_text
