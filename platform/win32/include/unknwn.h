// The reference-counted base of every COM-style interface in the layer, with QueryInterface as
// the platform has it, and the interface ids the calls taking (REFIID, void **) are given.
//
// Where the platform writes __uuidof(T), this layer keeps each interface's id in
// ZdInterfaceId<T>, declared beside the interface with ZD_INTERFACE_ID (the documented value and
// the interface it derives from). IID_PPV_ARGS reads it, so `CreateDXGIFactory(IID_PPV_ARGS(&f))`
// is the same call against the real headers and against these.
#pragma once

#include <type_traits>

#include "guiddef.h"
#include "winerror.h"

struct IUnknown {
    // S_OK and an added reference in *ppvObject when the object is the interface `riid` names
    // (or derives from it); otherwise E_NOINTERFACE and a null *ppvObject.
    virtual HRESULT QueryInterface(REFIID riid, void **ppvObject) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    virtual ~IUnknown() = default;
};

// The id of `Interface` and the interface it derives from (void for IUnknown).
template <class Interface>
struct ZdInterfaceId;

template <>
struct ZdInterfaceId<IUnknown> {
    static constexpr IID value = {0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
    using Base = void;
};
inline constexpr IID IID_IUnknown = ZdInterfaceId<IUnknown>::value;

#define ZD_INTERFACE_ID(Interface, BaseInterface, l, w1, w2, b1, b2, b3, b4, b5, b6, b7, b8) \
    template <>                                                                              \
    struct ZdInterfaceId<Interface> {                                                        \
        static constexpr IID value = {l, w1, w2, {b1, b2, b3, b4, b5, b6, b7, b8}};          \
        using Base = BaseInterface;                                                          \
    };                                                                                       \
    inline constexpr IID IID_##Interface = ZdInterfaceId<Interface>::value;

template <class T>
void **IID_PPV_ARGS_Helper(T **pp) {
    static_assert(std::is_base_of_v<IUnknown, T>, "IID_PPV_ARGS needs a pointer to an interface pointer");
    return reinterpret_cast<void **>(pp);
}
#define IID_PPV_ARGS(ppType) \
    ZdInterfaceId<std::remove_cv_t<std::remove_reference_t<decltype(**(ppType))>>>::value, IID_PPV_ARGS_Helper(ppType)
