// Fuzz target for the shader cache's entries: whatever bytes sit in an entry's file, reading them
// never crashes, and a record that is accepted writes back to the same bytes. Odd first bytes
// take the rest as a record and wrap it in a valid header (magic, key, size and checksum), so the
// fuzzer reaches the record's parser instead of spending itself on the checksum.
#include "ShaderCache.h"

#include <cstdlib>
#include <cstring>

using namespace zd::d3d10;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size == 0) return 0;
    static const std::string key(32, 'a');
    std::vector<uint8_t> entry;
    if (data[0] & 1) entry = makeShaderCacheEntry(key, std::vector<uint8_t>(data + 1, data + size));
    else entry.assign(data + 1, data + size);
    CompiledShader shader;
    if (!parseShaderCacheEntry(entry.data(), entry.size(), key, shader)) return 0;
    // Accepted: the record is exactly what serialising it gives, and that parses again.
    const std::vector<uint8_t> record = serializeCompiledShader(shader);
    if (record.size() != entry.size() - 56 || std::memcmp(record.data(), entry.data() + 56, record.size()) != 0)
        std::abort();
    CompiledShader again;
    if (!parseCompiledShader(record.data(), record.size(), again) || serializeCompiledShader(again) != record)
        std::abort();
    return 0;
}
