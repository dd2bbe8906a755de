// Small fixtures for the image tests: a private temporary folder, byte builders for the headers
// of every format the library reads, and file helpers. Fixtures are made here, in the test, so no
// binary files are committed.
#pragma once

#include "image/Image.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace zd::test {

using Bytes = std::vector<uint8_t>;

// A folder under /tmp that lives as long as the test process.
const std::string &tempDir();
std::string tempPath(const std::string &name);

bool writeFile(const std::string &path, const Bytes &bytes);
Bytes readFile(const std::string &path);
bool fileExists(const std::string &path);

void put16(Bytes &b, size_t at, uint32_t v);
void put32(Bytes &b, size_t at, uint32_t v);
void append(Bytes &b, const Bytes &more);
void append16(Bytes &b, uint32_t v);
void append32(Bytes &b, uint32_t v);

// A picture in memory, red first, top row first.
struct Picture {
    int width = 0, height = 0, channels = 0;
    Bytes pixels;
    uint8_t at(int x, int y, int c) const { return pixels[(size_t(y) * width + x) * channels + c]; }
};
// Deterministic pattern with every channel varying across the picture.
Picture pattern(int width, int height, int channels, uint32_t seed = 1);

// Minimal files of each format, laid out by hand.
Bytes ddsHeader(int width, int height, uint32_t fourCC, uint32_t bitCount, uint32_t rMask, uint32_t gMask,
                uint32_t bMask, uint32_t aMask, uint32_t mips = 0, uint32_t caps2 = 0, uint32_t depth = 0);
Bytes tgaFile(const Picture &p, int type, int pixelBits, bool topDown = false);
Bytes bmpFile(const Picture &p, int bits, bool topDown = false);
Bytes pcxFile(const Picture &p, int planes, bool padLines = false);
Bytes hdrFile(int width, int height, const Bytes &rgbe, bool rle);
Bytes qtexHeader(uint32_t version, const char *formatName, int width, int height, int depth, int mips,
                 uint32_t extraSize = 0);
// A JPEG made with the library's encoder (grey or RGB, optionally progressive).
Bytes jpegFile(const Picture &p, int quality, bool progressive);

// A header-only file that claims a picture of a given byte size: the smallest file of its reader
// that asks for a huge buffer. None of them holds pixel data, so every one must be refused.
struct HeaderBomb {
    const char *target;  // the reader's fuzz target
    std::string name;    // variant and side of the limit, e.g. "rgba8-under"
    const char *ext;
    int64_t claimedBytes;  // what the decoded picture would take
    Bytes file;
};
// For each reader, files whose picture takes just under (at most limit) and just over limit bytes.
std::vector<HeaderBomb> headerBombs(int64_t limit);

// The system's Python, the one Debian's PIL package is installed for.
constexpr const char *PYTHON = "/usr/bin/python3";

// Runs a shell command; true when it exits 0.
bool run(const std::string &command);
// Whether an outside tool is there to make reference files.
bool haveImageMagick();
bool havePIL();

}  // namespace zd::test
