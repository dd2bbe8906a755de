// The interface ids and derivations the Linux layer declares (zd_interface_ids.h) against the
// real headers: an id written wrong there would make IID_PPV_ARGS ask the layer for an interface
// the platform knows by another number, and a base named wrong would answer QueryInterface for
// interfaces the platform's object is not.
#include <d3d10_1.h>
#include <d3d10shader.h>
#include <dxgi.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <type_traits>

#include "platform/d3d10/include/zd_interface_ids.h"
#include "zd_com.h"

namespace {

struct Entry {
    const char *name;
    IID platform;
    IID layer;
    bool derivesAsListed;
};

#define ZD_ENTRY(Interface, Base, l, w1, w2, b1, b2, b3, b4, b5, b6, b7, b8) \
    {#Interface,                                                             \
     IID_##Interface,                                                        \
     {l, w1, w2, {b1, b2, b3, b4, b5, b6, b7, b8}},                          \
     std::is_base_of_v<Base, Interface> && !std::is_same_v<Base, Interface>},

const Entry kEntries[] = {ZD_DXGI_INTERFACE_IDS(ZD_ENTRY) ZD_D3DCOMMON_INTERFACE_IDS(ZD_ENTRY) ZD_D3D10_INTERFACE_IDS(
    ZD_ENTRY) ZD_D3D10_1_INTERFACE_IDS(ZD_ENTRY) ZD_D3D10SHADER_INTERFACE_IDS(ZD_ENTRY)};

std::string text(const IID &id) {
    char s[40];
    std::snprintf(s, sizeof s, "%08lx-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x", (unsigned long) id.Data1, id.Data2,
                  id.Data3, id.Data4[0], id.Data4[1], id.Data4[2], id.Data4[3], id.Data4[4], id.Data4[5], id.Data4[6],
                  id.Data4[7]);
    return s;
}

TEST(InterfaceIds, TheLayersIdsAndBasesAreThePlatforms) {
    for (const Entry &e : kEntries) {
        SCOPED_TRACE(e.name);
        EXPECT_EQ(text(e.layer), text(e.platform));
        EXPECT_TRUE(e.derivesAsListed);
    }
}

TEST(InterfaceIds, IidPpvArgsNamesThePointersInterface) {
    IDXGIFactory *factory = nullptr;
    ID3D10Texture2D *texture = nullptr;
    auto iidOf = [](REFIID riid, void **) { return text(riid); };
    EXPECT_EQ(iidOf(IID_PPV_ARGS(&factory)), text(IID_IDXGIFactory));
    EXPECT_EQ(iidOf(IID_PPV_ARGS(&texture)), text(IID_ID3D10Texture2D));
    // The holder the system shares with the layer gives its slot the same way.
    zd::ComPtr<IDXGISwapChain> chain;
    EXPECT_EQ(iidOf(IID_PPV_ARGS(chain.put())), text(IID_IDXGISwapChain));
}

}  // namespace
