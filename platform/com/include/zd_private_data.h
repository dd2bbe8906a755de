// The private data that Direct3D and DXGI objects keep for the program: blocks of bytes or
// interfaces, each under a GUID. One store serves the layer's objects and its doubles, so the
// rules below hold for every object that has SetPrivateData.
//
//   SetPrivateData(g, n, p)         p non-null: keeps a copy of n bytes under g, replacing what was
//                                   there (an interface is released); p null: removes g's entry
//   SetPrivateDataInterface(g, i)   i non-null: holds a reference to i under g; i null: removes it
//   GetPrivateData(g, &n, p)        no entry: DXGI_ERROR_NOT_FOUND, n = 0; p null: n = size, S_OK;
//                                   n below the size: DXGI_ERROR_MORE_DATA, n = size, nothing copied;
//                                   else copies, n = size, and an interface's pointer comes with a
//                                   reference for the caller
#pragma once

#include <guiddef.h>
#include <unknwn.h>
#include <winerror.h>

#include <cstddef>
#include <cstring>
#include <utility>
#include <vector>

#ifndef DXGI_ERROR_MORE_DATA
#define DXGI_ERROR_MORE_DATA ((HRESULT) 0x887A0003)
#endif
#ifndef DXGI_ERROR_NOT_FOUND
#define DXGI_ERROR_NOT_FOUND ((HRESULT) 0x887A0002)
#endif

namespace zd {

class PrivateData {
public:
    PrivateData() = default;
    PrivateData(const PrivateData &) = delete;
    PrivateData &operator=(const PrivateData &) = delete;
    ~PrivateData() {
        for (Entry &e : entries_) drop(e);
    }

    HRESULT get(REFGUID guid, UINT *size, void *data) const {
        if (!size) return E_INVALIDARG;
        const Entry *e = find(guid);
        if (!e) {
            *size = 0;
            return DXGI_ERROR_NOT_FOUND;
        }
        const UINT needed = e->object ? UINT(sizeof(IUnknown *)) : UINT(e->bytes.size());
        if (!data) {
            *size = needed;
            return S_OK;
        }
        if (*size < needed) {
            *size = needed;
            return DXGI_ERROR_MORE_DATA;
        }
        *size = needed;
        if (e->object) {
            e->object->AddRef();
            std::memcpy(data, &e->object, sizeof(IUnknown *));
        } else if (needed) {
            std::memcpy(data, e->bytes.data(), needed);
        }
        return S_OK;
    }

    HRESULT set(REFGUID guid, UINT size, const void *data) {
        if (!data) {
            remove(guid);
            return S_OK;
        }
        Entry &e = slot(guid);
        drop(e);
        const auto *bytes = static_cast<const unsigned char *>(data);
        e.bytes.assign(bytes, bytes + size);
        return S_OK;
    }

    HRESULT setInterface(REFGUID guid, const IUnknown *object) {
        if (!object) {
            remove(guid);
            return S_OK;
        }
        // The interface is held as the program passed it; the const in the signature is the
        // platform's, and AddRef is not a const operation.
        auto *held = const_cast<IUnknown *>(object);
        held->AddRef();
        Entry &e = slot(guid);
        drop(e);
        e.object = held;
        return S_OK;
    }

private:
    struct Entry {
        GUID guid;
        std::vector<unsigned char> bytes;
        IUnknown *object = nullptr;
    };

    const Entry *find(REFGUID guid) const {
        for (const Entry &e : entries_)
            if (IsEqualGUID(e.guid, guid)) return &e;
        return nullptr;
    }
    Entry &slot(REFGUID guid) {
        for (Entry &e : entries_)
            if (IsEqualGUID(e.guid, guid)) return e;
        entries_.push_back(Entry{guid, {}, nullptr});
        return entries_.back();
    }
    void remove(REFGUID guid) {
        for (size_t i = 0; i < entries_.size(); ++i)
            if (IsEqualGUID(entries_[i].guid, guid)) {
                // The entry leaves the list before its interface is released, so a release that
                // comes back into this store finds it consistent.
                Entry gone = std::move(entries_[i]);
                entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(i));
                drop(gone);
                return;
            }
    }
    static void drop(Entry &e) {
        e.bytes.clear();
        if (IUnknown *o = e.object) {
            e.object = nullptr;
            o->Release();
        }
    }

    std::vector<Entry> entries_;
};

}  // namespace zd
