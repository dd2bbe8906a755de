// How the system opens the files it reads and writes: regular files only and never blocking,
// files rewritten in place without following a link, and whole files replaced through a
// temporary file beside them. The image library's own readers and writer use these, and so do
// the renderer (shader and font files), the framework (the benchmark log) and the tools.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

namespace imageio {

// Why openForReading gave no stream: the name is not a regular file (a FIFO, a device, a folder),
// or the errno of the call that failed.
struct OpenFailure {
    bool notRegularFile = false;
    int error = 0;
};
// Opens fileName for binary reading, once. Only regular files are read: anything else is refused
// without blocking (opening a FIFO that has no writer would wait for one for ever).
FILE *openForReading(const char *fileName, OpenFailure *failure = nullptr);

// Opens fileName for writing, replacing its contents in place (created when absent, with the usual
// mode; an existing file keeps its owner, mode and links to it). Never follows a link at the name
// itself (failure.error is then ELOOP) and never blocks: only regular files are opened. `text`
// gives a text-mode stream where the platform has one.
FILE *openForRewriting(const char *fileName, bool text, OpenFailure *failure = nullptr);

// The working folder, for messages about a relative name that was not found; false (and an empty
// text) when it cannot be told or does not fit.
bool currentFolder(char *out, size_t size);

// A whole file written in place of another: the stream writes a temporary file beside the target
// (links followed to the file they name), and commitReplacement renames it over the target when
// everything was written, or removes it. What was at the target is never truncated or removed,
// and only regular files (or names that do not exist yet) are replaced. A replaced file keeps its
// mode and, where the system allows, its owner; a new one gets the usual mode for new files.
struct Replacement {
    FILE *stream = nullptr;
    std::string target;
    std::string temp;
};
bool beginReplacement(const char *fileName, Replacement &out, OpenFailure *failure);
// Flushes, syncs and closes the stream; ok says whether the caller's writes all succeeded.
bool commitReplacement(Replacement &file, bool ok, OpenFailure *failure);

}  // namespace imageio
