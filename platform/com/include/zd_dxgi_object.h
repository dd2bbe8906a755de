// What the DXGI objects of the layer and of its doubles share: private data (zd_private_data.h)
// and a parent, and the second faces of an object that is also a DXGI interface (a device that is
// an IDXGIDevice, a texture that is an IDXGISurface).
#pragma once

#include <unknwn.h>

#include "zd_com.h"
#include "zd_private_data.h"

namespace zd {

// An IDXGIObject implementation's private data and parent: the object that made it, as the
// interface GetParent's riid names (E_NOINTERFACE when there is none or it is not that).
template <class Interface>
class DxgiObject : public RefCounted<Interface> {
public:
    HRESULT SetPrivateData(REFGUID guid, UINT size, const void *data) override {
        return privateData_.set(guid, size, data);
    }
    HRESULT SetPrivateDataInterface(REFGUID guid, const IUnknown *object) override {
        return privateData_.setInterface(guid, object);
    }
    HRESULT GetPrivateData(REFGUID guid, UINT *size, void *data) override { return privateData_.get(guid, size, data); }
    HRESULT GetParent(REFIID riid, void **out) override {
        if (!out) return E_INVALIDARG;
        *out = nullptr;
        if (!parent_) return E_NOINTERFACE;
        return parent_->QueryInterface(riid, out);
    }

protected:
    explicit DxgiObject(IUnknown *parent) { parent_.share(parent); }
    ComPtr<IUnknown> parent_;
    PrivateData privateData_;
};

// Another interface of `Owner`, kept inside it: the owner's reference count, QueryInterface and
// private data, so either face finds the other and both are one object.
template <class Interface, class Owner>
class FaceOf : public Interface {
public:
    explicit FaceOf(Owner &owner) : owner_(owner) {}
    HRESULT QueryInterface(REFIID riid, void **out) override { return owner_.QueryInterface(riid, out); }
    ULONG AddRef() override { return owner_.AddRef(); }
    ULONG Release() override { return owner_.Release(); }
    HRESULT SetPrivateData(REFGUID guid, UINT size, const void *data) override {
        return owner_.SetPrivateData(guid, size, data);
    }
    HRESULT SetPrivateDataInterface(REFGUID guid, const IUnknown *object) override {
        return owner_.SetPrivateDataInterface(guid, object);
    }
    HRESULT GetPrivateData(REFGUID guid, UINT *size, void *data) override {
        return owner_.GetPrivateData(guid, size, data);
    }

protected:
    Owner &owner_;
};

}  // namespace zd
