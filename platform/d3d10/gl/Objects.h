// The device's objects: buffers, textures, views, shaders, input layouts, state objects and
// queries. Each is a reference-counted child of one Device and, while the program holds it, holds
// a reference on the device, so the device outlives every child the program keeps. Objects the
// layer alone still holds when the device goes (nothing the program can reach) lose their GL
// objects and live on as empty shells until their last holder lets go.
#pragma once

#include <d3d10_1.h>
#include <zd_com.h>
#include <zd_dxgi_object.h>
#include <zd_private_data.h>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "Decode.h"
#include "Formats.h"
#include "GlApi.h"
#include "shader_blob.h"

namespace zd::d3d10::gl {

class Device;

// Membership in the device's list of live children, and the references the layer holds on an
// object for itself (a view on its resource, a swap chain on its buffer): they keep the object
// alive but are left out of the count AddRef and Release report, as Direct3D leaves them out.
class Child {
public:
    Child *prevChild = nullptr;
    Child *nextChild = nullptr;
    Device *device = nullptr;  // null once the device is gone
    // Deletes the GL objects; the device calls it on its way out, the destructor otherwise.
    virtual void releaseGl() = 0;
    virtual void holdInternally() = 0;
    virtual void dropInternal() = 0;

protected:
    virtual ~Child() = default;
    ULONG internalRefs_ = 0;
};

void attachChild(Device *device, Child *child);
void detachChild(Device *device, Child *child);
uint64_t nextObjectId();
// The device's interface with a reference for the caller, or null once the device is gone.
ID3D10Device *deviceInterface(Device *device);
// The reference a child holds on its device while the program holds the child (null: none).
void holdDevice(Device *device);
void releaseDevice(Device *device);

// A child of the device with the interface's reference count and the program's private data.
// The device reference goes with the program's references: taken when the first is (at creation,
// or when a getter hands out an object only the layer held), given back with the last, even while
// the layer's own references keep the object alive.
template <class Interface>
class Object : public zd::RefCounted<Interface>, public Child {
public:
    explicit Object(Device *owner) {
        attachChild(owner, this);
        holdDevice(owner);
    }
    ULONG AddRef() override {
        const ULONG counted = zd::RefCounted<Interface>::AddRef() - internalRefs_;
        if (counted == 1) holdDevice(device);
        return counted;
    }
    ULONG Release() override {
        // The object may be gone after the release: its destructor still needs the device, which
        // is let go last.
        const ULONG internal = internalRefs_;
        Device *owner = device;
        const ULONG counted = zd::RefCounted<Interface>::Release() - internal;
        if (counted == 0) releaseDevice(owner);
        return counted;
    }
    void holdInternally() override {
        ++internalRefs_;
        zd::RefCounted<Interface>::AddRef();
    }
    void dropInternal() override {
        --internalRefs_;
        zd::RefCounted<Interface>::Release();
    }
    void GetDevice(ID3D10Device **out) override {
        if (out) *out = deviceInterface(device);
    }
    HRESULT GetPrivateData(REFGUID guid, UINT *size, void *data) override { return privateData.get(guid, size, data); }
    HRESULT SetPrivateData(REFGUID guid, UINT size, const void *data) override {
        return privateData.set(guid, size, data);
    }
    HRESULT SetPrivateDataInterface(REFGUID guid, const IUnknown *object) override {
        return privateData.setInterface(guid, object);
    }

protected:
    zd::PrivateData privateData;
    ~Object() override {
        if (device) detachChild(device, this);
    }
};

// One reference the layer holds for itself on a device child (see Child).
template <class T>
class InternalRef {
public:
    InternalRef() = default;
    InternalRef(const InternalRef &) = delete;
    InternalRef(InternalRef &&other) noexcept
        : object_(std::exchange(other.object_, nullptr)), child_(std::exchange(other.child_, nullptr)),
          foreign_(std::exchange(other.foreign_, false)) {}
    InternalRef &operator=(InternalRef &&other) noexcept {
        std::swap(object_, other.object_);
        std::swap(child_, other.child_);
        std::swap(foreign_, other.foreign_);
        return *this;
    }
    ~InternalRef() { reset(); }
    void hold(T *object, Child *child) {
        if (child) child->holdInternally();
        reset();
        object_ = object, child_ = child;
    }
    // What the device binds (shaders, layouts, buffers, views, states, the predicate): the object
    // stays alive while bound, yet the count the program sees is unchanged, as Direct3D 10's
    // setters take no reference of the program's. An object that is not one of the layer's is
    // held by an ordinary reference.
    void share(T *object) {
        Child *child = object ? dynamic_cast<Child *>(object) : nullptr;
        const bool foreign = object && !child;
        if (foreign) object->AddRef();
        hold(object, child);
        foreign_ = foreign;
    }
    void reset() {
        T *object = std::exchange(object_, nullptr);
        Child *child = std::exchange(child_, nullptr);
        if (child) child->dropInternal();
        if (std::exchange(foreign_, false)) object->Release();
    }
    T *get() const { return object_; }
    T *operator->() const { return object_; }
    explicit operator bool() const { return object_ != nullptr; }

private:
    T *object_ = nullptr;
    Child *child_ = nullptr;
    bool foreign_ = false;  // an object of someone else's, held by a counted reference
};

// A binding of the device (see InternalRef::share).
template <class T>
using Binding = InternalRef<T>;

// ---- Resources ----

// What a resource's eviction priority is until the program sets one (DXGI's "normal").
constexpr UINT kNormalEvictionPriority = 0x78000000;

class Buffer final : public Object<ID3D10Buffer> {
public:
    Buffer(Device *owner, const D3D10_BUFFER_DESC &desc) : Object(owner), desc(desc) {}
    void GetType(D3D10_RESOURCE_DIMENSION *type) override { *type = D3D10_RESOURCE_DIMENSION_BUFFER; }
    void SetEvictionPriority(UINT priority) override { evictionPriority = priority; }
    UINT GetEvictionPriority() override { return evictionPriority; }
    HRESULT Map(D3D10_MAP mapType, UINT mapFlags, void **data) override;
    void Unmap() override;
    void GetDesc(D3D10_BUFFER_DESC *out) override { *out = desc; }
    void releaseGl() override;
    ~Buffer() override {
        if (device) releaseGl();
    }

    // Bytes changed: constant buffers are re-uploaded by the programs that read them.
    void touch() { version = nextObjectId(); }

    // A dynamic buffer's storage: GL buffers with persistent, coherent storage, each mapped once
    // for good, used in turn. The buffer's contents are those of the current one. A discarding
    // map moves on to one the GPU is done with (the device's fence of the serial it was left
    // under has passed), so draws still pending keep reading the old contents and no map waits or
    // copies; a no-overwrite map writes into the current one in place.
    struct Rename {
        GLuint name = 0;
        uint8_t *memory = nullptr;
        uint64_t leftSerial = 0;      // the device's rename serial when the buffer moved on from it; 0: free
        uint64_t glCallsAtStart = 0;  // GL calls made before it became current
    };
    void discard();

    D3D10_BUFFER_DESC desc;
    GLuint name = 0;               // the GL buffer (a dynamic one's current rename); 0 for constant
                                   // buffers, which live in `cpu`
    std::vector<uint8_t> cpu;      // constant buffers, and staging buffers
    std::vector<Rename> renames;   // dynamic vertex and index buffers
    size_t current = 0;            // in `renames`
    uint64_t id = nextObjectId();  // a new one at each rename, so bindings cached by id are redone
    uint64_t version = nextObjectId();
    bool mapped = false;
    D3D10_MAP mapType = D3D10_MAP_READ;
    // Bytes from the start that stream output has filled: where an offset of -1 goes on writing
    // and what DrawAuto draws.
    UINT streamFilled = 0;
    UINT evictionPriority = kNormalEvictionPriority;
};

// What 1D, 2D and 3D textures share.
struct TextureData {
    GLuint name = 0;
    GLenum target = 0;
    const FormatInfo *format = nullptr;
    DXGI_FORMAT dxgiFormat = DXGI_FORMAT_UNKNOWN;
    UINT width = 1, height = 1, depth = 1, mipLevels = 1, arraySize = 1, samples = 1;
    D3D10_USAGE usage = D3D10_USAGE_DEFAULT;
    UINT bindFlags = 0, cpuAccess = 0, miscFlags = 0;
    D3D10_RESOURCE_DIMENSION dimension = D3D10_RESOURCE_DIMENSION_UNKNOWN;
    std::vector<uint8_t> shadow;  // the mapped subresource's bytes while a map is open
    int mappedSubresource = -1;
    D3D10_MAP mapType = D3D10_MAP_READ;
    uint64_t id = nextObjectId();

    UINT levelWidth(UINT level) const { return width >> level ? width >> level : 1; }
    UINT levelHeight(UINT level) const { return height >> level ? height >> level : 1; }
    UINT levelDepth(UINT level) const { return depth >> level ? depth >> level : 1; }
    UINT subresourceCount() const { return mipLevels * arraySize; }
};

template <class Interface>
class TextureObject : public Object<Interface> {
public:
    explicit TextureObject(Device *owner) : Object<Interface>(owner) {}
    void GetType(D3D10_RESOURCE_DIMENSION *type) override { *type = data.dimension; }
    void SetEvictionPriority(UINT priority) override { evictionPriority = priority; }
    UINT GetEvictionPriority() override { return evictionPriority; }
    void releaseGl() override;
    ~TextureObject() override {
        if (this->device) releaseGl();
    }
    TextureData data;
    UINT evictionPriority = kNormalEvictionPriority;
};

class Texture1D final : public TextureObject<ID3D10Texture1D> {
public:
    using TextureObject::TextureObject;
    HRESULT Map(UINT sub, D3D10_MAP type, UINT flags, void **out) override;
    void Unmap(UINT sub) override;
    void GetDesc(D3D10_TEXTURE1D_DESC *out) override;
};

class Texture2D final : public TextureObject<ID3D10Texture2D> {
public:
    using TextureObject::TextureObject;
    HRESULT Map(UINT sub, D3D10_MAP type, UINT flags, D3D10_MAPPED_TEXTURE2D *out) override;
    void Unmap(UINT sub) override;
    void GetDesc(D3D10_TEXTURE2D_DESC *out) override;
    // A texture of one subresource is also an IDXGISurface (DxgiFaces.cpp).
    HRESULT QueryInterface(REFIID riid, void **out) override;

private:
    // The surface face shares the texture's reference count, private data and identity.
    class Surface final : public zd::FaceOf<IDXGISurface, Texture2D> {
    public:
        using FaceOf::FaceOf;
        HRESULT GetParent(REFIID riid, void **out) override;
        HRESULT GetDevice(REFIID riid, void **out) override;
        HRESULT GetDesc(DXGI_SURFACE_DESC *desc) override;
        HRESULT Map(DXGI_MAPPED_RECT *rect, UINT flags) override;
        HRESULT Unmap() override;
    };
    Surface surface_{*this};
};

class Texture3D final : public TextureObject<ID3D10Texture3D> {
public:
    using TextureObject::TextureObject;
    HRESULT Map(UINT sub, D3D10_MAP type, UINT flags, D3D10_MAPPED_TEXTURE3D *out) override;
    void Unmap(UINT sub) override;
    void GetDesc(D3D10_TEXTURE3D_DESC *out) override;
};

// The texture data behind a resource, or null for buffers (and for foreign objects' null).
TextureData *textureData(ID3D10Resource *resource);
Buffer *bufferOf(ID3D10Resource *resource);
// The device child behind a resource of this device.
Child *childOf(ID3D10Resource *resource);

// ---- Views ----

// A GL texture name to sample, attach or copy from: the resource's own, or a texture view made
// for a different format, dimension or range.
struct ViewTexture {
    GLuint name = 0;
    GLenum target = 0;
    bool owned = false;  // a glTextureView this view deletes
};

// A colour or depth attachment: one level of a texture, one slice or all of them.
struct Attachment {
    GLuint texture = 0;
    bool layered = false;  // attach every slice (array views over more than one slice)
    GLint level = 0;
    GLint layer = -1;    // -1: the texture is not an array, attach it whole
    GLsizei layers = 1;  // slices a clear covers, from `layer` (or 0)
    UINT width = 0, height = 0;
    const FormatInfo *format = nullptr;
    TextureData *resource = nullptr;
    GLenum target = 0;  // of `texture`
};

// The three kinds of view: the resource they hold, their description, the GL texture they read
// or attach, and (render-target and depth-stencil views) the attachment draws and clears use.
template <class Interface, class Desc>
class View : public Object<Interface> {
public:
    using Object<Interface>::Object;
    void GetResource(ID3D10Resource **out) override {
        *out = resource.get();
        if (*out) (*out)->AddRef();
    }
    void releaseGl() override;
    ~View() override {
        if (this->device) releaseGl();
    }
    InternalRef<ID3D10Resource> resource;
    Desc desc{};
    ViewTexture texture;
    Attachment attachment;
    uint64_t id = nextObjectId();
};

class ShaderResourceView final : public View<ID3D10ShaderResourceView1, D3D10_SHADER_RESOURCE_VIEW_DESC1> {
public:
    using View::View;
    void GetDesc(D3D10_SHADER_RESOURCE_VIEW_DESC *out) override;
    void GetDesc1(D3D10_SHADER_RESOURCE_VIEW_DESC1 *out) override { *out = desc; }
    // A buffer's view: the GL buffer texture reads the buffer's current storage (Views.cpp).
    void followBuffer();
    GLenum bufferFormat = 0;
    GLintptr bufferOffset = 0;
    GLsizeiptr bufferSize = 0;
    GLuint bufferName = 0;
    // The view's elements within that buffer texture, which starts where GL can start one: the
    // first and the count the shader reads through (<unit>_range).
    GLint bufferFirst = 0, bufferCount = 0;
};

class RenderTargetView final : public View<ID3D10RenderTargetView, D3D10_RENDER_TARGET_VIEW_DESC> {
public:
    using View::View;
    void GetDesc(D3D10_RENDER_TARGET_VIEW_DESC *out) override { *out = desc; }
};

class DepthStencilView final : public View<ID3D10DepthStencilView, D3D10_DEPTH_STENCIL_VIEW_DESC> {
public:
    using View::View;
    void GetDesc(D3D10_DEPTH_STENCIL_VIEW_DESC *out) override { *out = desc; }
};

// ---- Shaders and input layouts ----

// One constant buffer slot of a program: its own std140 uniform buffer, filled from the bound
// Direct3D buffer through the block's copy runs whenever that buffer's bytes change.
struct ProgramBlock {
    GLuint buffer = 0;
    GLuint binding = 0;          // uniform buffer binding point, the same in every variant
    uint64_t uploaded = 0;       // version of the Direct3D buffer last copied in
    std::vector<uint8_t> bytes;  // the block as GL reads it
};

// A geometry or pixel program relinked for an upstream stage whose outputs sit elsewhere than
// this stage's inputs were compiled to read.
struct ProgramVariant {
    uint8_t locations[32];
    GLuint name = 0;
};

// A geometry stage's stream-output declaration, resolved against the outputs of the stage that
// writes them (StreamOutput.cpp). Each element copies components of an output into a buffer;
// gaps are left out and only move the offsets.
struct StreamElement {
    std::string semanticName;  // upper case, as the stage's outputs are named
    uint32_t semanticIndex = 0;
    uint32_t startComponent = 0, componentCount = 0;
    uint32_t slot = 0, offset = 0;  // buffer and byte offset in its vertex
};
struct StreamOutput {
    std::vector<StreamElement> elements;
    uint32_t strides[D3D10_SO_BUFFER_SLOT_COUNT] = {};
    uint32_t slotMask = 0;           // buffers the declaration writes
    bool passThrough = false;        // made from a vertex stage: its outputs stream, the draw's primitives
    GLenum primitive = kNoDrawMode;  // what a geometry stage emits: GL_POINTS, GL_LINES, GL_TRIANGLES
    // A pass-through stage's vertex programs: the bound vertex stage relinked with these outputs.
    struct VertexVariant {
        uint64_t vertexProgram = 0;
        GLuint name = 0;  // 0: the vertex stage lacks an output the declaration names
    };
    std::vector<VertexVariant> vertexVariants;
};

struct Program {
    GLuint name = 0;  // inputs at the locations they were compiled with
    CompiledShader shader;
    std::vector<ProgramBlock> blocks;  // per constantBlocks entry
    std::vector<ProgramVariant> variants;
    uint64_t id = nextObjectId();
    uint64_t linkedUpstream = 0;  // the last upstream program met, and what it gave
    GLuint linkedName = 0;
    std::vector<uint64_t> linkageReported;    // upstream programs whose linkage with this one was checked
    uint32_t clipDistances = 0;               // SV_ClipDistance components the stage writes
    uint8_t targetMask = 0xff;                // a pixel stage's SV_Target registers
    std::shared_ptr<StreamOutput> streamOut;  // a geometry stage made with a declaration
};

template <class Interface>
class ShaderObject final : public Object<Interface> {
public:
    using Object<Interface>::Object;
    void releaseGl() override;
    ~ShaderObject() override {
        if (this->device) releaseGl();
    }
    Program program;
};
using VertexShader = ShaderObject<ID3D10VertexShader>;
using GeometryShader = ShaderObject<ID3D10GeometryShader>;
using PixelShader = ShaderObject<ID3D10PixelShader>;

class InputLayout final : public Object<ID3D10InputLayout> {
public:
    using Object::Object;
    void releaseGl() override;
    ~InputLayout() override {
        if (device) releaseGl();
    }
    GLuint vao = 0;
    uint32_t slotMask = 0;  // input slots the layout reads
    struct Binding {
        uint64_t buffer = 0;
        UINT offset = 0, stride = 0;
    } bindings[D3D10_IA_VERTEX_INPUT_RESOURCE_SLOT_COUNT];
    uint64_t indexBuffer = 0;  // what this vertex array holds as element buffer
};

// ---- State objects ----

// An immutable state object: its normalised description, which equal descriptions share, and the
// GL values the draws apply, decoded from it once here.
template <class Interface, class Desc>
class StateObject : public Object<Interface> {
public:
    using Gl = decltype(decodeState(std::declval<const Desc &>()));
    StateObject(Device *owner, const Desc &d) : Object<Interface>(owner), desc(d), gl(decodeState(d)) {}
    void GetDesc(Desc *out) override { *out = desc; }
    void releaseGl() override;
    ~StateObject() override {
        if (this->device) releaseGl();
    }
    const Desc desc;
    const Gl gl;
    GLuint sampler = 0;  // samplers only: the GL sampler made from `gl`
};
using BlendState = StateObject<ID3D10BlendState, D3D10_BLEND_DESC>;

// The 10.1 blend state: the 10.0 description it answers is RenderTarget[0]'s factors with every
// target's enable and write mask.
class BlendState1 final : public Object<ID3D10BlendState1> {
public:
    BlendState1(Device *owner, const D3D10_BLEND_DESC1 &d) : Object(owner), desc(d), gl(decodeState(d)) {}
    void GetDesc(D3D10_BLEND_DESC *out) override;
    void GetDesc1(D3D10_BLEND_DESC1 *out) override { *out = desc; }
    void releaseGl() override;
    ~BlendState1() override {
        if (device) releaseGl();
    }
    const D3D10_BLEND_DESC1 desc;
    const GlBlend gl;
};
using DepthStencilState = StateObject<ID3D10DepthStencilState, D3D10_DEPTH_STENCIL_DESC>;
using RasterizerState = StateObject<ID3D10RasterizerState, D3D10_RASTERIZER_DESC>;
using SamplerState = StateObject<ID3D10SamplerState, D3D10_SAMPLER_DESC>;

// ---- Queries and predicates ----

// GL counts one query of a kind at a time, where Direct3D lets any number overlap. So the
// counting queries of one group (occlusion, pipeline statistics, stream output) share a run of
// GL queries, a segment, which is ended and a new one begun whenever one of them begins or ends;
// each Direct3D query adds up the segments that ran while it was begun.
enum class CounterGroup { Occlusion, Statistics, StreamOut, Uncounted };
constexpr int kCounterGroups = 3;

struct QuerySegment {
    GLuint names[8] = {};
    int count = 0;
    QuerySegment(const QuerySegment &) = delete;
    QuerySegment &operator=(const QuerySegment &) = delete;
    explicit QuerySegment(int n);
    ~QuerySegment();
};

// What a query or predicate is in GL: segments of its counter group, a TIMESTAMP counter, or a
// fence for the kinds that only say the GPU got past End.
struct QueryState {
    D3D10_QUERY kind = D3D10_QUERY_EVENT;
    CounterGroup group = CounterGroup::Uncounted;
    std::vector<std::shared_ptr<QuerySegment>> segments;
    GLuint timestamp = 0;
    GLsync fence = nullptr;
    enum class Phase { Fresh, Begun, Ended } phase = Phase::Fresh;

    void make(D3D10_QUERY kind);
    void begin(Device *device);
    void end(Device *device);
    // S_OK with the answer in `data`, S_FALSE while it is not ready, or the call's error.
    HRESULT getData(void *data, UINT size, UINT flags);
    UINT dataSize() const;
    // A predicate's answer once ready (waiting for it when `wait`); false while not ready.
    bool answer(bool wait, bool &value);
    void release(Device *device);
};

template <class Interface>
class QueryObject final : public Object<Interface> {
public:
    QueryObject(Device *owner, const D3D10_QUERY_DESC &d) : Object<Interface>(owner), desc(d) { state.make(d.Query); }
    void Begin() override {
        if (this->device) state.begin(this->device);
    }
    void End() override {
        if (this->device) state.end(this->device);
    }
    HRESULT GetData(void *data, UINT size, UINT flags) override { return state.getData(data, size, flags); }
    UINT GetDataSize() override { return state.dataSize(); }
    void GetDesc(D3D10_QUERY_DESC *out) override { *out = desc; }
    void releaseGl() override { state.release(this->device); }
    ~QueryObject() override {
        if (this->device) releaseGl();
    }
    D3D10_QUERY_DESC desc;
    QueryState state;
};
using Query = QueryObject<ID3D10Query>;
using Predicate = QueryObject<ID3D10Predicate>;

}  // namespace zd::d3d10::gl
