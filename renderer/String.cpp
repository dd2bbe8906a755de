// String: growth by doubling, and the small printf subset the shader loader needs.
#include "renderer/String.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

// capacity counts the terminator and length does not. If malloc fails, data stays null with
// capacity 0, and the next reserveFor allocates again starting from 32.
String::String() : data(static_cast<char *>(std::malloc(32))), length(0), capacity(32) {
    if (!data) capacity = 0;
    else data[0] = '\0';
}

String::~String() { std::free(data); }

// Takes over the buffer and leaves the source null, so its destructor frees nothing and a later
// append to it allocates afresh.
String::String(String &&other) noexcept : data(other.data), length(other.length), capacity(other.capacity) {
    other.data = nullptr;
    other.length = 0;
    other.capacity = 0;
}

// Grows so that newLength characters and the terminator fit; `keep` preserves the contents.
void String::reserveFor(int newLength, bool keep) {
    // The extra byte is the terminator: a capacity of 32 holds 31 characters, and asking for 32
    // grows it to 64.
    if (newLength + 1 <= capacity && data) return;
    int newCapacity = capacity > 0 ? capacity : 32;
    while (newCapacity < newLength + 1) newCapacity *= 2;
    char *grown;
    if (keep) {
        grown = static_cast<char *>(std::realloc(data, size_t(newCapacity)));
    } else {
        std::free(data);
        grown = static_cast<char *>(std::malloc(size_t(newCapacity)));
    }
    if (!grown) std::abort();  // out of memory while building a text: nothing sensible remains
    data = grown;
    capacity = newCapacity;
}

void String::append(const char *text) { appendRange(text, int(std::strlen(text))); }

// text needs no terminator, but must not point into this string, since growing may move the buffer
// before the copy.
void String::appendRange(const char *text, int count) {
    if (count < 0) return;
    int newLength = length + count;
    reserveFor(newLength, true);
    std::memcpy(data + length, text, size_t(count));
    data[newLength] = '\0';
    length = newLength;
}

// The old contents may be freed before the copy, so text must not come from this string. A
// negative count gives an empty string.
void String::assign(const char *text, int count) {
    if (count < 0) count = 0;
    reserveFor(count, false);
    std::memcpy(data, text, size_t(count));
    data[count] = '\0';
    length = count;
}

void String::appendFormat(const char *format, ...) {
    va_list args;
    va_start(args, format);
    appendFormatV(format, args);
    va_end(args);
}

// Widths and precisions are not parsed. An unknown letter drops two characters and takes no
// argument, so "%02x" appends "2x".
void String::appendFormatV(const char *format, va_list args) {
    char number[512];
    const char *run = format;
    while (*run) {
        const char *percent = std::strchr(run, '%');
        if (!percent) {
            append(run);
            return;
        }
        appendRange(run, int(percent - run));
        char kind = percent[1];
        int n = -1;
        switch (kind) {
        case 'd': n = std::snprintf(number, sizeof(number), "%d", va_arg(args, int)); break;
        case 'x': n = std::snprintf(number, sizeof(number), "%x", va_arg(args, unsigned)); break;
        case 'X': n = std::snprintf(number, sizeof(number), "%X", va_arg(args, unsigned)); break;
        case 'f': n = std::snprintf(number, sizeof(number), "%f", va_arg(args, double)); break;
        case 'g': n = std::snprintf(number, sizeof(number), "%g", va_arg(args, double)); break;
        case 's': {
            const char *text = va_arg(args, const char *);
            append(text ? text : "(null)");
            break;
        }
        case '%': appendRange("%", 1); break;
        default: break;
        }
        // snprintf returns the untruncated length, so the count is capped at the 511 characters
        // number can hold. n is still -1 where the case appended its own text.
        if (n > 0) appendRange(number, n < int(sizeof(number)) ? n : int(sizeof(number)) - 1);
        // Going on would put run past the format's terminator.
        if (kind == '\0') return;  // a lone '%' at the end consumes only itself
        run = percent + 2;
    }
}

String String::concat(const char *string, const char *text) {
    int a = int(std::strlen(string)), b = int(std::strlen(text));
    String result;
    // Reserving the full length first spares appendRange a second allocation.
    result.reserveFor(a + b, false);
    result.assign(string, a);
    result.appendRange(text, b);
    return result;
}
