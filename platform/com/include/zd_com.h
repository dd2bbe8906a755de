// One holder for COM-style interface pointers and one reference count for their implementations,
// shared by the platform layer, its doubles and the system. ComPtr needs only AddRef and Release,
// so it serves the layer's own declarations and the real platform headers alike; RefCounted is
// for the layer's objects and its doubles (its QueryInterface reads each interface's id and base
// in ZdInterfaceId: the layer's headers declare it, and in the Windows build, where the doubles
// implement the real interfaces, zd_platform_interfaces.h).
#pragma once

#include <unknwn.h>
#ifdef _WIN32
#include <zd_platform_interfaces.h>
#endif

#include <cstddef>
#include <type_traits>
#include <utility>

// QueryInterface for an object whose most derived interface is `Interface`: it is that interface
// and every one it derives from, up to IUnknown.
template <class Interface, class Self>
bool zdFindInterface(Self *self, REFIID riid, void **ppv) {
    if (IsEqualIID(riid, ZdInterfaceId<Interface>::value)) {
        *ppv = static_cast<Interface *>(self);
        return true;
    }
    using Base = typename ZdInterfaceId<Interface>::Base;
    if constexpr (std::is_void_v<Base>) {
        return false;
    } else {
        return zdFindInterface<Base>(self, riid, ppv);
    }
}

template <class Interface, class Self>
HRESULT zdQueryInterface(Self *self, REFIID riid, void **ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (!zdFindInterface<Interface>(self, riid, ppv)) return E_NOINTERFACE;
    self->AddRef();
    return S_OK;
}

namespace zd {

// Owns one reference to an interface and drops it when it goes. Creation calls hand out a
// reference already counted, so the usual shape is `ComPtr<ID3D10Texture2D> t;
// device->CreateTexture2D(&desc, nullptr, t.put());`.
template <class T>
class ComPtr {
public:
    ComPtr() = default;
    ComPtr(std::nullptr_t) {}
    ComPtr(const ComPtr &other) : p_(other.p_) {
        if (p_) p_->AddRef();
    }
    ComPtr(ComPtr &&other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
    ComPtr &operator=(ComPtr other) noexcept {
        std::swap(p_, other.p_);
        return *this;
    }
    ~ComPtr() { reset(); }

    // Takes over a reference the caller owns (no AddRef).
    static ComPtr adopt(T *p) {
        ComPtr held;
        held.p_ = p;
        return held;
    }
    // Holds a reference of its own to `p` (AddRef), dropping what it held before.
    void share(T *p) {
        if (p) p->AddRef();
        T *old = std::exchange(p_, p);
        if (old) old->Release();
    }
    // Drops the reference held now.
    void reset() {
        if (T *old = std::exchange(p_, nullptr)) old->Release();
    }
    // Drops what is held and gives the slot to an out-parameter that fills it.
    T **put() {
        reset();
        return &p_;
    }
    // Hands the reference to the caller, who must release it.
    T *detach() { return std::exchange(p_, nullptr); }

    T *get() const { return p_; }
    T *operator->() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }
    friend bool operator==(const ComPtr &a, const ComPtr &b) { return a.p_ == b.p_; }

private:
    T *p_ = nullptr;
};

// QueryInterface, AddRef and Release for an implementation of `Interface` in the layer and its
// doubles: it is `Interface` and each interface that derives from (ZdInterfaceId, unknwn.h); it
// starts with one reference, the one its creator hands out, and deletes itself when the last goes.
// `Count` is std::atomic<ULONG> for objects whose references may be taken and dropped on several
// threads at once.
template <class Interface, class Count = ULONG>
class RefCounted : public Interface {
public:
    HRESULT QueryInterface(REFIID riid, void **ppv) override { return zdQueryInterface<Interface>(this, riid, ppv); }
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override {
        ULONG left = --refs_;
        if (left == 0) delete this;
        return left;
    }
    // For tests that check nothing outlives its owner.
    ULONG refCount() const { return refs_; }

protected:
    RefCounted() = default;
    RefCounted(const RefCounted &) = delete;
    RefCounted &operator=(const RefCounted &) = delete;
    virtual ~RefCounted() = default;

private:
    Count refs_{1};
};

}  // namespace zd
