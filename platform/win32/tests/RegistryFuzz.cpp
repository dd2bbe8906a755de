// Fuzz entry for the .reg reader: parse anything, serialise it back unchanged, then write a value
// into it and read that back.
#include "registry_document.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    std::string_view text(reinterpret_cast<const char *>(data), size);
    auto doc = zd::win32::RegistryDocument::parse(text);
    std::string out = doc.serialize();
    std::string expected(text);
    if (!expected.empty() && expected.back() != '\n') expected.push_back('\n');
    if (out != expected) std::abort();
    doc.set("HKEY_CURRENT_USER\\SOFTWARE\\Tarvo", "Fuzz", {REG_DWORD, {1, 2, 3, 4}});
    auto again = zd::win32::RegistryDocument::parse(doc.serialize());
    auto v = again.find("HKEY_CURRENT_USER\\SOFTWARE\\Tarvo", "fuzz");
    if (!v || v->data.bytes.size() != 4) std::abort();
    return 0;
}
