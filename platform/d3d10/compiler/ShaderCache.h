// The on-disk cache of compiled shader records: $XDG_CACHE_HOME/zandoria/shaders (or
// ~/.cache/zandoria/shaders), one file per compile keyed by everything that decides its result:
// the source text, its file name, entry point, profile, flags and defines, and the compiler's own
// identity (glslang's version and a digest of our compiler's sources, made at build time). An
// entry is verified when read (its key and a checksum of its record) and a damaged, truncated or
// foreign one is compiled anew and replaced, never trusted. Entries are written atomically.
// ZANDORIA_SHADER_CACHE=0 turns the cache off; any other value names the folder to use.
#pragma once

#include <string>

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

}  // namespace zd::d3d10
