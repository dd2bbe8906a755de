// The objects the recording device hands out: reference counted, remembering their descriptions,
// and telling the device when they are born and when their last reference goes.
#pragma once

#include <zd_com.h>
#include <zd_private_data.h>

#include <cstring>
#include <string>
#include <vector>

#include "zd_d3d10_recording.h"

namespace zd::test {

// Formats calls into RecordedCall::text while it fills the argument lists.
class CallBuilder {
public:
    // Opens the record of one call, named by method. Callers keep one builder per device call,
    // chain the argument methods in signature order and finish with done(), on failing paths too.
    CallBuilder(RecordingDevice &device, const char *method);
    CallBuilder &i(int64_t value);
    CallBuilder &hex(uint32_t value);
    CallBuilder &f(float value);
    CallBuilder &o(const void *object);
    // Takes the array as untyped pointers, so callers cast theirs, as SOSetTargets does with
    // reinterpret_cast. Null entries keep their place: three samplers with a null in the middle
    // read "[SamplerState#1, null, SamplerState#1]".
    CallBuilder &objects(const void *const *array, unsigned count);
    CallBuilder &floats(const float *values, unsigned count);
    // Adds an argument the caller has already formatted, for shapes the other methods don't cover,
    // such as the "offsets {...}" list of SOSetTargets.
    CallBuilder &word(const std::string &text);
    // Closes the call with its result and, for a creation, the new object. The defaults suit calls
    // that return nothing; GetData passes S_FALSE while its answer is still pending.
    RecordedCall &done(HRESULT result = S_OK, const void *created = nullptr);
    // Public so that a caller can fill fields no argument method covers: SOSetTargets appends to
    // call.offsets directly, before done().
    RecordedCall call;

private:
    void separator();
    RecordingDevice &device;
    bool live;
    bool first = true;
};

// An object of the device: counted, and on the device's list of live objects until its last
// reference goes.
template <typename Interface>
class Recorded : public zd::RefCounted<Interface> {
public:
    // Runs before the derived class's members exist, so born() gets an object whose desc is not
    // yet built and may rely on no more than its address and kind.
    Recorded(RecordingDevice *owner, const char *kind) : device(owner) { device->born(this, kind); }
    // The caller receives its own reference to the device and must release it. A null out is
    // ignored without touching the count.
    void GetDevice(ID3D10Device **out) override {
        if (!out) return;
        device->AddRef();
        *out = device;
    }
    HRESULT GetPrivateData(REFGUID guid, UINT *size, void *data) override { return privateData.get(guid, size, data); }
    HRESULT SetPrivateData(REFGUID guid, UINT size, const void *data) override {
        return privateData.set(guid, size, data);
    }
    HRESULT SetPrivateDataInterface(REFGUID guid, const IUnknown *object) override {
        return privateData.setInterface(guid, object);
    }

protected:
    // The derived members are already destroyed here, so died() must not look at them. The device
    // pointer and privateData are members of this class and still valid.
    ~Recorded() override { device->died(this); }
    // A plain pointer that takes no reference, so the device has to outlive its objects: the
    // destructor above still calls it.
    RecordingDevice *device;
    zd::PrivateData privateData;
};

// A resource: a recorded object with the eviction priority the program sets.
template <typename Interface>
class RecResource : public Recorded<Interface> {
public:
    using Recorded<Interface>::Recorded;
    // Stored for reading back only; neither this nor the getter adds a call to the record.
    void SetEvictionPriority(UINT priority) override { evictionPriority = priority; }
    UINT GetEvictionPriority() override { return evictionPriority; }
    UINT evictionPriority = 0x78000000;  // DXGI's "normal"
};

class RecBuffer final : public RecResource<ID3D10Buffer> {
public:
    // The backing bytes start as ByteWidth zeros, so a 64-byte buffer maps to 64 bytes of 0. A
    // test that writes bytes 40 and 43 can therefore expect 0 in the two between them.
    RecBuffer(RecordingDevice *owner, const D3D10_BUFFER_DESC &d)
        : RecResource(owner, "Buffer"), desc(d), memory(d.ByteWidth) {}
    void GetType(D3D10_RESOURCE_DIMENSION *type) override { *type = D3D10_RESOURCE_DIMENSION_BUFFER; }
    HRESULT Map(D3D10_MAP mapType, UINT mapFlags, void **data) override;
    void Unmap() override;
    void GetDesc(D3D10_BUFFER_DESC *d) override { *d = desc; }
    D3D10_BUFFER_DESC desc;
    std::vector<uint8_t> memory;
    std::vector<uint8_t> snapshot;
    bool mapped = false;
};

// Holds the description but no texels. That is why Map refuses with E_FAIL, leaving the caller's
// out-pointer as it was, and Unmap has nothing to do. The 2D and 3D textures work the same way.
class RecTexture1D final : public RecResource<ID3D10Texture1D> {
public:
    RecTexture1D(RecordingDevice *owner, const D3D10_TEXTURE1D_DESC &d) : RecResource(owner, "Texture1D"), desc(d) {}
    void GetType(D3D10_RESOURCE_DIMENSION *type) override { *type = D3D10_RESOURCE_DIMENSION_TEXTURE1D; }
    HRESULT Map(UINT, D3D10_MAP, UINT, void **) override { return E_FAIL; }
    void Unmap(UINT) override {}
    void GetDesc(D3D10_TEXTURE1D_DESC *d) override { *d = desc; }
    D3D10_TEXTURE1D_DESC desc;
};

class RecTexture2D final : public RecResource<ID3D10Texture2D> {
public:
    RecTexture2D(RecordingDevice *owner, const D3D10_TEXTURE2D_DESC &d) : RecResource(owner, "Texture2D"), desc(d) {}
    void GetType(D3D10_RESOURCE_DIMENSION *type) override { *type = D3D10_RESOURCE_DIMENSION_TEXTURE2D; }
    HRESULT Map(UINT, D3D10_MAP, UINT, D3D10_MAPPED_TEXTURE2D *) override { return E_FAIL; }
    void Unmap(UINT) override {}
    void GetDesc(D3D10_TEXTURE2D_DESC *d) override { *d = desc; }
    D3D10_TEXTURE2D_DESC desc;
};

class RecTexture3D final : public RecResource<ID3D10Texture3D> {
public:
    RecTexture3D(RecordingDevice *owner, const D3D10_TEXTURE3D_DESC &d) : RecResource(owner, "Texture3D"), desc(d) {}
    void GetType(D3D10_RESOURCE_DIMENSION *type) override { *type = D3D10_RESOURCE_DIMENSION_TEXTURE3D; }
    HRESULT Map(UINT, D3D10_MAP, UINT, D3D10_MAPPED_TEXTURE3D *) override { return E_FAIL; }
    void Unmap(UINT) override {}
    void GetDesc(D3D10_TEXTURE3D_DESC *d) override { *d = desc; }
    D3D10_TEXTURE3D_DESC desc;
};

// A view keeps a reference to its resource for as long as it lives.
template <typename Interface, typename Desc>
class RecView : public Recorded<Interface> {
public:
    // share() takes a reference of the view's own, so the creator may release the resource
    // straight away. When the view dies, its members go before the base destructor runs, so a
    // resource held only by the view leaves the live list ahead of the view itself.
    RecView(RecordingDevice *owner, const char *kind, ID3D10Resource *r, const Desc &d)
        : Recorded<Interface>(owner, kind), desc(d) {
        resource.share(r);
    }
    // Hands out a new reference that the caller must release. There is no null check, so a view
    // has to be built on a real resource.
    void GetResource(ID3D10Resource **out) override {
        resource->AddRef();
        *out = resource.get();
    }
    zd::ComPtr<ID3D10Resource> resource;
    Desc desc;
};

class RecShaderResourceView final : public RecView<ID3D10ShaderResourceView1, D3D10_SHADER_RESOURCE_VIEW_DESC1> {
public:
    using RecView::RecView;
    // The older structure has the same leading layout as the DESC1 kept here, but it is a distinct
    // type, so its bytes are copied instead of assigned. The count is the size of the older one,
    // which keeps the write inside the caller's structure.
    void GetDesc(D3D10_SHADER_RESOURCE_VIEW_DESC *d) override { std::memcpy(d, &desc, sizeof(*d)); }
    void GetDesc1(D3D10_SHADER_RESOURCE_VIEW_DESC1 *d) override { *d = desc; }
};

class RecRenderTargetView final : public RecView<ID3D10RenderTargetView, D3D10_RENDER_TARGET_VIEW_DESC> {
public:
    using RecView::RecView;
    void GetDesc(D3D10_RENDER_TARGET_VIEW_DESC *d) override { *d = desc; }
};

class RecDepthStencilView final : public RecView<ID3D10DepthStencilView, D3D10_DEPTH_STENCIL_VIEW_DESC> {
public:
    using RecView::RecView;
    void GetDesc(D3D10_DEPTH_STENCIL_VIEW_DESC *d) override { *d = desc; }
};

// For interfaces that need nothing beyond the device and private-data methods of Recorded, such as
// ID3D10GeometryShader.
template <typename Interface>
class RecPlain final : public Recorded<Interface> {
public:
    using Recorded<Interface>::Recorded;
};

// One element of an input layout, with its own copy of the semantic name.
struct RecordedElement {
    // Owns the characters that desc.SemanticName points to once the layout is built, so the
    // caller's strings may go away after creation.
    std::string semanticName;
    D3D10_INPUT_ELEMENT_DESC desc;
};

class RecInputLayout final : public Recorded<ID3D10InputLayout> {
public:
    RecInputLayout(RecordingDevice *owner, const D3D10_INPUT_ELEMENT_DESC *elements, UINT count)
        : Recorded(owner, "InputLayout") {
        // The parameter hides the member of the same name, hence this->. Each SemanticName must be
        // non-null, because a std::string is built from it.
        for (UINT i = 0; i < count; ++i) this->elements.push_back({elements[i].SemanticName, elements[i]});
        // A second pass, because push_back may move the elements, and a short name stored inside
        // its std::string changes address when moved. Pointers taken in the first loop could
        // dangle; for the same reason nothing may be added to the vector after this.
        for (auto &e : this->elements) e.desc.SemanticName = e.semanticName.c_str();
    }
    std::vector<RecordedElement> elements;
};

// Serves state interfaces that have a single description structure; the blend state needs a class
// of its own because it answers in two forms.
template <typename Interface, typename Desc>
class RecState final : public Recorded<Interface> {
public:
    RecState(RecordingDevice *owner, const char *kind, const Desc &d) : Recorded<Interface>(owner, kind), desc(d) {}
    void GetDesc(Desc *d) override { *d = desc; }
    Desc desc;
};

class RecBlendState1 final : public Recorded<ID3D10BlendState1> {
public:
    RecBlendState1(RecordingDevice *owner, const D3D10_BLEND_DESC1 &d) : Recorded(owner, "BlendState1"), desc(d) {}
    // The older description has one set of blend factors and operations for all targets, so target
    // 0 supplies them and different ones in targets 1 to 7 are not reported. The enable flag and
    // write mask exist per target in both forms and are copied for all eight.
    void GetDesc(D3D10_BLEND_DESC *d) override {
        std::memset(d, 0, sizeof *d);
        d->AlphaToCoverageEnable = desc.AlphaToCoverageEnable;
        d->SrcBlend = desc.RenderTarget[0].SrcBlend, d->DestBlend = desc.RenderTarget[0].DestBlend;
        d->BlendOp = desc.RenderTarget[0].BlendOp, d->SrcBlendAlpha = desc.RenderTarget[0].SrcBlendAlpha;
        d->DestBlendAlpha = desc.RenderTarget[0].DestBlendAlpha, d->BlendOpAlpha = desc.RenderTarget[0].BlendOpAlpha;
        for (int i = 0; i < 8; ++i) {
            d->BlendEnable[i] = desc.RenderTarget[i].BlendEnable;
            d->RenderTargetWriteMask[i] = desc.RenderTarget[i].RenderTargetWriteMask;
        }
    }
    void GetDesc1(D3D10_BLEND_DESC1 *d) override { *d = desc; }
    D3D10_BLEND_DESC1 desc;
};

// A query or predicate: Begin and End are recorded; GetData reports "not yet" as often as the
// device's queryPolls says after each End, then answers TRUE in the first four bytes (an event
// has passed, a predicate holds) and zeros in the rest.
template <typename Interface>
class RecQueryOf final : public Recorded<Interface> {
public:
    RecQueryOf(RecordingDevice *owner, const char *kind, const D3D10_QUERY_DESC &d)
        : Recorded<Interface>(owner, kind), desc(d) {}
    void Begin() override { CallBuilder(*this->device, "Begin").o(this).done(); }
    void End() override {
        // Reloads the countdown on each End, so a reused query has to be polled again. With
        // queryPolls at 2, GetData answers S_FALSE, S_FALSE, then S_OK until the next End.
        pollsLeft = this->device->queryPolls;
        CallBuilder(*this->device, "End").o(this).done();
    }
    // Each poll is recorded with its result, so a test can count how often the program asked.
    // While the answer is S_FALSE the caller's buffer is left untouched.
    HRESULT GetData(void *data, UINT size, UINT flags) override {
        CallBuilder b(*this->device, "GetData");
        b.o(this).i(size).hex(flags);
        if (pollsLeft > 0) {
            --pollsLeft;
            b.done(S_FALSE);
            return S_FALSE;
        }
        // Null data or a zero size just asks for the status: it uses up a poll like other calls
        // and gets S_OK without a write.
        if (data && size) {
            std::memset(data, 0, size);
            const uint32_t yes = 1;
            // Limited to the caller's size so that a small buffer is not overrun. An 8-byte buffer
            // becomes 01 followed by seven zero bytes, a 64-bit 1 on a little-endian machine; a
            // 2-byte one gets 01 00.
            std::memcpy(data, &yes, size < 4 ? size : 4);
        }
        b.done();
        return S_OK;
    }
    // The same for each kind of query, matching the four bytes that carry the TRUE answer.
    UINT GetDataSize() override { return 4; }
    void GetDesc(D3D10_QUERY_DESC *d) override { *d = desc; }
    D3D10_QUERY_DESC desc;
    // Zero until the first End, so a query polled before it answers S_OK at once.
    int pollsLeft = 0;
};
using RecQuery = RecQueryOf<ID3D10Query>;
using RecPredicate = RecQueryOf<ID3D10Predicate>;

}  // namespace zd::test
