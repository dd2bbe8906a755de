// The growable zero-terminated string the shader loader and the compiler front end build texts
// with: "#line" directives, stage sources, messages that name a file. Doubling growth, so a stage
// source costs a handful of allocations however it is assembled.
#pragma once

#include <cstdarg>

class String {
public:
    String();
    ~String();
    String(const String &) = delete;
    String &operator=(const String &) = delete;
    String(String &&other) noexcept;

    void append(const char *text);
    void appendRange(const char *text, int count);
    void assign(const char *text, int count);
    // %d, %x, %X, %f, %g, %s and %%; any other character after '%' appends nothing and takes no
    // argument.
    void appendFormat(const char *format, ...);
    void appendFormatV(const char *format, va_list args);

    // A new string holding `string` followed by `text`.
    static String concat(const char *string, const char *text);

    const char *str() const { return data; }

    char *data;
    int length;
    int capacity;

private:
    void reserveFor(int newLength, bool keep);
};
