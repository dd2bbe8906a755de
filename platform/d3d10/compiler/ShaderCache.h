// The on-disk cache of compiled shader records: $XDG_CACHE_HOME/zandoria/shaders (or
// ~/.cache/zandoria/shaders), one file per compile keyed by everything that decides its result:
// the source text, its file name, entry point, profile, flags and defines, and the compiler's own
// identity (glslang's and SPIRV-Tools' versions, a digest of our compiler's sources and of the
// libraries linked into it, made at build time). An entry is verified when read (its key and a
// checksum of its record) and a damaged, truncated or foreign one is compiled anew and replaced,
// never trusted; one the device refuses although it passed is dropped and compiled anew too
// (HlslCompiler.h). Entries are written atomically; the folder is kept below kMaxCacheBytes and
// kMaxCacheEntries by removing the entries used longest ago, and temporary files of stores that
// were killed half-way are removed. ZANDORIA_SHADER_CACHE=0 turns the cache off, the records the
// program was built with included (every compile then runs the compiler); any other value names
// the folder to use (a relative one, or a relative HOME, is taken from the folder the program
// started in).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "HlslCompiler.h"

namespace zd::d3d10 {

// The folder the cache uses now, or empty when it is off (or there is no home to put it in).
std::string shaderCacheFolder();

// The key of a compile: a hex digest of everything the result depends on.
std::string shaderCacheKey(const HlslSource &source);

// A verified record for the key, or false (a miss, or an entry that failed verification).
bool shaderCacheLoad(const std::string &key, CompiledShader &out);
// Stores the record under the key; failures (a full disk, a read-only home) are silent.
void shaderCacheStore(const std::string &key, const CompiledShader &shader);
// An entry's bytes, verified against the key and parsed: what shaderCacheLoad does with a file (and
// what its fuzz target feeds). makeShaderCacheEntry builds the bytes of an entry.
bool parseShaderCacheEntry(const uint8_t *bytes, size_t size, const std::string &key, CompiledShader &out);
std::vector<uint8_t> makeShaderCacheEntry(const std::string &key, const std::vector<uint8_t> &record);

// The records a program's build made of its own shader files (tools/shaderrecords): the folder
// "ShaderCache" beside the executable, read-only, searched after the user's cache and keyed as it
// is, so a changed source, library or compiler misses there and compiles afresh. The user's cache
// comes first: a record the device refused is compiled again into it and found there next time.
std::string shippedShaderFolder();
// A verified record for the key from that folder, or false. Entries there are never touched,
// removed or tidied: the folder belongs to the installed program.
bool shippedShaderLoad(const std::string &key, CompiledShader &out);
// Tests point the search at a folder of their own; empty restores the folder beside the executable.
void setShippedShaderFolderForTests(const std::string &folder);

// Removes the entry of the key, if there is one.
void shaderCacheDrop(const std::string &key);
// The checksum entries keep of their record, for bytes in that form.
uint64_t shaderCacheChecksum(const void *data, size_t size);

inline constexpr uint64_t kMaxCacheBytes = 64ull << 20;
inline constexpr size_t kMaxCacheEntries = 4096;

}  // namespace zd::d3d10
