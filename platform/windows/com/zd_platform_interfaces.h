// The real headers' interfaces as zd_com.h's QueryInterface knows them in the Windows build: for
// each interface of the layer's list (zd_interface_ids.h), its id is the platform's IID_ constant
// and its base the one the list names (windows_interface_ids_test holds the list to the headers).
// So the doubles, which implement the real interfaces there, answer QueryInterface as on Linux.
#pragma once

#include <d3d10_1.h>
#include <d3d10shader.h>
#include <dxgi.h>
#include <unknwn.h>

#include <zd_interface_ids.h>

template <class Interface>
struct ZdInterfaceId;

template <>
struct ZdInterfaceId<IUnknown> {
    static constexpr const IID &value = IID_IUnknown;
    using Base = void;
};

#define ZD_PLATFORM_INTERFACE(Interface, BaseInterface, ...) \
    template <>                                              \
    struct ZdInterfaceId<Interface> {                        \
        static constexpr const IID &value = IID_##Interface; \
        using Base = BaseInterface;                          \
    };
ZD_DXGI_INTERFACE_IDS(ZD_PLATFORM_INTERFACE)
ZD_D3DCOMMON_INTERFACE_IDS(ZD_PLATFORM_INTERFACE)
ZD_D3D10_INTERFACE_IDS(ZD_PLATFORM_INTERFACE)
ZD_D3D10_1_INTERFACE_IDS(ZD_PLATFORM_INTERFACE)
ZD_D3D10SHADER_INTERFACE_IDS(ZD_PLATFORM_INTERFACE)
#undef ZD_PLATFORM_INTERFACE
