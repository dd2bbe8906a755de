// Device creation and lifetime, the list of live children, the cache's forget helpers, and the
// setters, which only record bindings: GL hears of them when a draw or a clear needs them.
#include "Device.h"

#include <SDL.h>

#include <cstdarg>
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <iterator>

namespace zd::d3d10::gl {

namespace {

// Takes a va_list so that both variadic entry points can share it; the caller keeps ownership and
// must call va_end itself. A message longer than 511 characters is cut short, never written past
// the buffer.
void reportRefusal(const char *call, const char *format, va_list args) {
    char rule[512];
    std::vsnprintf(rule, sizeof rule, format, args);
    std::fprintf(stderr, "d3d10: %s: %s\n", call, rule);
}

}  // namespace

HRESULT refuse(const char *call, const char *format, ...) {
    va_list args;
    va_start(args, format);
    reportRefusal(call, format, args);
    va_end(args);
    return E_INVALIDARG;
}

// For refusals whose result is not E_INVALIDARG. The result is handed back unchanged, so a caller
// can report and return in one statement.
HRESULT refuseWith(HRESULT result, const char *call, const char *format, ...) {
    va_list args;
    va_start(args, format);
    reportRefusal(call, format, args);
    va_end(args);
    return result;
}

// A function-local static is built on first use, so the counters exist however early something
// counts. There is one set for the whole process, shared by every device.
GlStats &statsInstance() {
    static GlStats stats;
    return stats;
}

// Ids start at 1 and are not handed out twice, unlike GL names or heap addresses, so a cache keyed
// by id cannot mistake a new object for a dead one. 0 stays free to mean no object, the default of
// FramebufferEntry's slots.
uint64_t nextObjectId() {
    static uint64_t next = 1;
    return next++;
}

// Pushes at the head in constant time. child->prevChild is not written, so it must already be
// null, as detachChild leaves it; a stale value would make a later detach unlink the wrong
// neighbour.
void attachChild(Device *device, Child *child) {
    child->device = device;
    child->nextChild = device->children;
    if (device->children) device->children->prevChild = child;
    device->children = child;
}

// A child without a predecessor is taken to be the head, so the child must be in this device's
// list: detaching one that is not would overwrite device->children and lose the rest. Afterwards
// the child has no device.
void detachChild(Device *device, Child *child) {
    if (child->prevChild) child->prevChild->nextChild = child->nextChild;
    else device->children = child->nextChild;
    if (child->nextChild) child->nextChild->prevChild = child->prevChild;
    child->prevChild = child->nextChild = nullptr;
    child->device = nullptr;
}

// Null is accepted here and in releaseDevice because detachChild leaves a child's device null when
// the device goes first.
void holdDevice(Device *device) {
    if (device) device->AddRef();
}

void releaseDevice(Device *device) {
    if (device) device->Release();
}

// On failure the new device's reference is dropped and *out is left unwritten, so the caller has
// to null it beforehand, as D3D10CreateDevice1 does.
HRESULT Device::create(D3D10_FEATURE_LEVEL1 level, UINT flags, ID3D10Device1 **out) {
    auto *device = new Device();
    device->featureLevel_ = level;
    device->creationFlags_ = flags;
    if (!device->initialise()) {
        device->Release();
        return E_FAIL;
    }
    *out = device;
    return S_OK;
}

// The order matters: the context comes first because everything after it is a GL call, then the
// version check, since the setup below relies on GL 4.5 entry points such as glClipControl and the
// glCreate* functions.
bool Device::initialise() {
    if (!context.create()) return false;
    GLint major = 0, minor = 0;
    ZGL(queries, glGetIntegerv)(GL_MAJOR_VERSION, &major);
    ZGL(queries, glGetIntegerv)(GL_MINOR_VERSION, &minor);
    // Packs the version into one number to compare: 4.5 gives 45 and passes, 3.3 gives 33 and is
    // refused.
    if (major * 10 + minor < 45) {
        std::fprintf(stderr, "d3d10: OpenGL %d.%d found, 4.5 needed\n", major, minor);
        return false;
    }
    GLint extensions = 0;
    ZGL(queries, glGetIntegerv)(GL_NUM_EXTENSIONS, &extensions);
    // From GL 4.6 on the function is core, so the name is settled here and the loop leaves it
    // alone. Below that, whichever clamp extension is listed first decides; the ARB one uses the
    // unsuffixed name, the EXT one its own.
    const char *clampName = major * 10 + minor >= 46 ? "glPolygonOffsetClamp" : nullptr;
    for (GLint i = 0; i < extensions; ++i) {
        const char *name = reinterpret_cast<const char *>(ZGL(queries, glGetStringi)(GL_EXTENSIONS, i));
        if (!std::strcmp(name, "GL_EXT_texture_filter_anisotropic") ||
            !std::strcmp(name, "GL_ARB_texture_filter_anisotropic"))
            anisotropy_ = true;
        if (!clampName && !std::strcmp(name, "GL_ARB_polygon_offset_clamp")) clampName = "glPolygonOffsetClamp";
        if (!clampName && !std::strcmp(name, "GL_EXT_polygon_offset_clamp")) clampName = "glPolygonOffsetClampEXT";
        if (!std::strcmp(name, "GL_ARB_pipeline_statistics_query")) pipelineStatistics_ = true;
    }
    if (!clampName) std::fprintf(stderr, "d3d10: GL offers no polygon offset clamp; DepthBiasClamp is not applied\n");
    // Direct3D's conventions, set once: upper-left origin and depth 0..1 in clip space, first
    // vertex provokes flat values, strips restart at the all-ones index, cube maps filter across
    // faces, sRGB targets encode on write, no dithering.
    ZGL(state, glClipControl)(GL_UPPER_LEFT, GL_ZERO_TO_ONE);
    ZGL(state, glProvokingVertex)(GL_FIRST_VERTEX_CONVENTION);
    ZGL(state, glEnable)(GL_PRIMITIVE_RESTART_FIXED_INDEX);
    ZGL(state, glEnable)(GL_TEXTURE_CUBE_MAP_SEAMLESS);
    ZGL(state, glEnable)(GL_FRAMEBUFFER_SRGB);
    ZGL(state, glDisable)(GL_DITHER);
    // Rows in memory are taken as tightly packed. With GL's default alignment of 4, a row of 5
    // one-byte texels would be read as 8 bytes and every later row would be shifted.
    ZGL(state, glPixelStorei)(GL_UNPACK_ALIGNMENT, 1);
    ZGL(state, glPixelStorei)(GL_PACK_ALIGNMENT, 1);
    // One pipeline object is created and bound here; shader changes then swap the stages inside
    // it, as forgetProgram does.
    ZGL(objects, glCreateProgramPipelines)(1, &pipeline_);
    ZGL(binds, glBindProgramPipeline)(pipeline_);
    // The driver's count is capped at kUniformBindings before it is divided by three, one range
    // per stage; the floor of 14 applies to each stage's share, after the division.
    GLint bindings = 0;
    ZGL(queries, glGetIntegerv)(GL_MAX_UNIFORM_BUFFER_BINDINGS, &bindings);
    // GL 4.5 offers at least 72 points: 24 a stage, more than the 14 blocks a stage binds.
    uniformBindingsPerStage_ = GLuint(std::max(std::min(bindings, kUniformBindings) / 3, 14));
    ZGL(objects, glCreateVertexArrays)(1, &emptyVertexArray_);
    createZeroTextures();
    // Left null when no clamp function was found, so the pointer itself tells whether clamping is
    // available.
    if (clampName)
        polygonOffsetClamp_ = reinterpret_cast<void (*)(GLfloat, GLfloat, GLfloat)>(SDL_GL_GetProcAddress(clampName));
    // Two scratch framebuffers, chosen by the `which` of scratchFramebuffer, so two attachments
    // can be held at the same time.
    ZGL(objects, glCreateFramebuffers)(2, scratchFbo_);
    ZGL(objects, glCreateFramebuffers)(1, &present.fbo);
    return true;
}

// GL objects can only be deleted with their context current, hence makeCurrent first. ClearState
// then drops the device's own holds on bound objects before the list of children is walked. If the
// context was never created, there is nothing in GL to delete and all of it is skipped.
Device::~Device() {
    if (context.valid()) {
        context.makeCurrent(nullptr);
        ClearState();
        // Children still alive keep their interfaces but lose their GL objects.
        while (children) {
            Child *child = children;
            // releaseGl runs while child->device is still set. detachChild then clears it and
            // moves the head of the list on, which is what ends the loop.
            child->releaseGl();
            detachChild(this, child);
        }
        for (int g = 0; g < kCounterGroups; ++g) {
            // Ends the query segment still running, then empties the list of begun queries so that
            // no pointer to them stays behind.
            closeSegment(CounterGroup(g));
            counting_[g].begun.clear();
        }
        for (auto &entry : framebuffers_) ZGL(objects, glDeleteFramebuffers)(1, &entry.fbo);
        ZGL(objects, glDeleteFramebuffers)(2, scratchFbo_);
        ZGL(objects, glDeleteFramebuffers)(1, &present.fbo);
        if (present.resolveTexture) ZGL(objects, glDeleteTextures)(1, &present.resolveTexture);
        if (present.vertexProgram) ZGL(objects, glDeleteProgram)(present.vertexProgram);
        if (present.pixelProgram) ZGL(objects, glDeleteProgram)(present.pixelProgram);
        if (present.samplers[0]) ZGL(objects, glDeleteSamplers)(2, present.samplers);
        for (GLsync fence : renameFences_)
            if (fence) ZGL(objects, glDeleteSync)(fence);
        ZGL(objects, glDeleteVertexArrays)(1, &emptyVertexArray_);
        ZGL(objects, glDeleteTextures)(GLsizei(std::size(zeroTextures_)), zeroTextures_);
        ZGL(objects, glDeleteBuffers)(1, &zeroBuffer_);
        if (streamCountQuery_) ZGL(objects, glDeleteQueries)(1, &streamCountQuery_);
        ZGL(objects, glDeleteProgramPipelines)(1, &pipeline_);
    }
}

// Builds one texture of a single RGBA32F level for each GL target, with the buffer texture last
// because it needs a buffer object instead of storage of its own.
void Device::createZeroTextures() {
    static const GLenum targets[] = {GL_TEXTURE_1D,
                                     GL_TEXTURE_1D_ARRAY,
                                     GL_TEXTURE_2D,
                                     GL_TEXTURE_2D_ARRAY,
                                     GL_TEXTURE_3D,
                                     GL_TEXTURE_CUBE_MAP,
                                     GL_TEXTURE_CUBE_MAP_ARRAY,
                                     GL_TEXTURE_2D_MULTISAMPLE,
                                     GL_TEXTURE_2D_MULTISAMPLE_ARRAY};
    // Nine targets plus the buffer texture fill the ten entries of zeroTextures_. Adding a target
    // without growing the array stops the build here.
    static_assert(std::size(targets) + 1 == std::size(decltype(zeroTextures_){}));
    // 24 floats are 96 bytes, or six RGBA32F texels of 16 bytes, which is the size of the buffer
    // texture. glClearTexImage reads only the first four floats, as the one value it fills with.
    const float zeros[4 * 6] = {};
    for (size_t i = 0; i < std::size(targets); ++i) {
        GLuint &t = zeroTextures_[i];
        ZGL(objects, glCreateTextures)(targets[i], 1, &t);
        // The storage call follows how GL counts dimensions: a 1D array's layers are its height, a
        // cube map's six faces are implied by 2D storage, and a cube array's depth counts faces,
        // so 6 is one cube. 2D arrays and 3D textures take the default.
        switch (targets[i]) {
        case GL_TEXTURE_1D: ZGL(objects, glTextureStorage1D)(t, 1, GL_RGBA32F, 1); break;
        case GL_TEXTURE_1D_ARRAY:
        case GL_TEXTURE_2D:
        case GL_TEXTURE_CUBE_MAP: ZGL(objects, glTextureStorage2D)(t, 1, GL_RGBA32F, 1, 1); break;
        case GL_TEXTURE_CUBE_MAP_ARRAY: ZGL(objects, glTextureStorage3D)(t, 1, GL_RGBA32F, 1, 1, 6); break;
        case GL_TEXTURE_2D_MULTISAMPLE:
            ZGL(objects, glTextureStorage2DMultisample)(t, 1, GL_RGBA32F, 1, 1, GL_TRUE);
            break;
        case GL_TEXTURE_2D_MULTISAMPLE_ARRAY:
            ZGL(objects, glTextureStorage3DMultisample)(t, 1, GL_RGBA32F, 1, 1, 1, GL_TRUE);
            break;
        default: ZGL(objects, glTextureStorage3D)(t, 1, GL_RGBA32F, 1, 1, 1); break;
        }
        if (targets[i] != GL_TEXTURE_2D_MULTISAMPLE && targets[i] != GL_TEXTURE_2D_MULTISAMPLE_ARRAY) {
            ZGL(objects, glClearTexImage)(t, 0, GL_RGBA, GL_FLOAT, zeros);
            ZGL(objects, glTextureParameteri)(t, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            ZGL(objects, glTextureParameteri)(t, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        }
    }
    ZGL(objects, glCreateBuffers)(1, &zeroBuffer_);
    // Flags of 0 make the buffer immutable to the CPU: it can be neither mapped nor updated with
    // glNamedBufferSubData.
    ZGL(objects, glNamedBufferStorage)(zeroBuffer_, sizeof zeros, zeros, 0);
    GLuint &buffer = zeroTextures_[std::size(targets)];
    ZGL(objects, glCreateTextures)(GL_TEXTURE_BUFFER, 1, &buffer);
    ZGL(objects, glTextureBuffer)(buffer, GL_RGBA32F, zeroBuffer_);
}

// glBindTextureUnit binds to the target each texture was created with, so the ten binds sit side
// by side on one unit instead of replacing each other. gl.textures is not updated here; the caller
// has to keep it in step.
void Device::bindZeroTextures(GLuint unit) {
    for (GLuint t : zeroTextures_) ZGL(binds, glBindTextureUnit)(unit, t);
}

// ---- Cache bookkeeping ----

void Device::forgetTexture(GLuint name) {
    // GL resets a unit to 0 when the texture bound there is deleted, and may give the same name to
    // the next texture made. A stale entry would then match the new texture and its bind would be
    // skipped.
    for (auto &t : gl.textures)
        if (t == name) t = 0;
    // The present framebuffer remembers its attachment by name too, so a new texture reusing the
    // name must not pass for the one attached.
    if (present.source == name) present.source = 0;
}

void Device::forgetSampler(GLuint name) {
    for (auto &s : gl.samplers)
        if (s == name) s = 0;
}

// The Program that owns the name must still be alive during this call, since the last loop reads
// stage.program->name. The recorded ranges go first: they are keyed by GL name, and a new program
// reusing it would inherit values it was never given.
void Device::forgetProgram(GLuint name) {
    bufferRanges_.erase(name);
    // Deleting a program still used by the pipeline leaves it in use until replaced, so take it
    // out of the pipeline now and let the next draw set the stage again.
    static const GLbitfield bits[3] = {GL_VERTEX_SHADER_BIT, GL_GEOMETRY_SHADER_BIT, GL_FRAGMENT_SHADER_BIT};
    // The index is the stage (vertex, geometry, pixel) in `bits`, gl.programs and stages_ alike.
    for (int s = 0; s < 3; ++s) {
        if (gl.programs[s] == name) {
            ZGL(binds, glUseProgramStages)(pipeline_, bits[s], 0);
            gl.programs[s] = 0;
        }
    }
    // stage.program is a bare pointer into the shader object, so it has to be cleared before that
    // object goes.
    for (auto &stage : stages_)
        if (stage.program && stage.program->name == name) stage.program = nullptr;
}

void Device::forgetUniformBuffer(GLuint name) {
    for (auto &b : gl.uniformBuffers)
        if (b == name) b = 0;
}

void Device::forgetVertexArray(GLuint name) {
    // Set to kUnknown instead of 0, so the next bind is issued whatever it asks for.
    if (gl.vertexArray == name) gl.vertexArray = kUnknown;
}

// Removes every cached framebuffer that has this view as a colour or depth target. The last entry
// fills the gap, so the index stays put after a removal: dropping A from A, B, C moves C to index
// 0, and index 0 is checked again.
void Device::forgetFramebuffersOf(uint64_t viewId) {
    for (size_t i = 0; i < framebuffers_.size();) {
        FramebufferEntry &e = framebuffers_[i];
        bool uses = e.depth == viewId;
        for (uint64_t c : e.colors) uses = uses || c == viewId;
        if (!uses) {
            ++i;
            continue;
        }
        // Deleting a bound framebuffer makes GL fall back to framebuffer 0, so the cached binding
        // no longer holds.
        if (gl.drawFramebuffer == e.fbo) gl.drawFramebuffer = kUnknown;
        if (gl.readFramebuffer == e.fbo) gl.readFramebuffer = kUnknown;
        ZGL(objects, glDeleteFramebuffers)(1, &e.fbo);
        framebuffers_[i] = framebuffers_.back();
        framebuffers_.pop_back();
    }
}

// The lists hold plain pointers, so a state object must be taken out before its memory is freed,
// or a later creation with an equal description could find it. The comparison is by address, so
// `state` has to point to the object as its list's own type, not to a base at another offset.
void Device::forgetState(const void *state) {
    auto drop = [state](auto &list) {
        for (size_t i = 0; i < list.size(); ++i) {
            if (list[i] == state) {
                list[i] = list.back();
                list.pop_back();
                return;
            }
        }
    };
    drop(blendStates_);
    drop(blendStates1_);
    drop(depthStates_);
    drop(rasterizerStates_);
    drop(samplerStates_);
}

void Device::bindDrawFramebuffer(GLuint fbo) {
    // Binds the draw target alone. GL_FRAMEBUFFER would change the read binding as well and make
    // gl.readFramebuffer wrong.
    update(gl.drawFramebuffer, fbo, [&] { ZGL(binds, glBindFramebuffer)(GL_DRAW_FRAMEBUFFER, fbo); });
}

void Device::bindReadFramebuffer(GLuint fbo) {
    update(gl.readFramebuffer, fbo, [&] { ZGL(binds, glBindFramebuffer)(GL_READ_FRAMEBUFFER, fbo); });
}

void Device::setScissorTest(bool on) {
    update(gl.scissorTest, on,
           [&] { on ? ZGL(state, glEnable)(GL_SCISSOR_TEST) : ZGL(state, glDisable)(GL_SCISSOR_TEST); });
}

// Returns the framebuffer without binding it. The attachment stays until the next call with the
// same `which`, so the result must be used before then.
GLuint Device::scratchFramebuffer(int which, const Attachment &a, bool depth) {
    GLuint fbo = scratchFbo_[which];
    GLenum point = GL_COLOR_ATTACHMENT0;
    // The attachment point has to fit the format: a depth-only texture at the depth-stencil point
    // would leave the framebuffer incomplete.
    if (depth) point = a.format->kind == FormatKind::DepthStencil ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT;
    // Detach whatever the last use left, so exactly one attachment remains.
    ZGL(binds, glNamedFramebufferTexture)(fbo, GL_COLOR_ATTACHMENT0, 0, 0);
    // Detaching at the combined point clears both depth and stencil, so it covers whichever of the
    // two depth points the last use chose.
    ZGL(binds, glNamedFramebufferTexture)(fbo, GL_DEPTH_STENCIL_ATTACHMENT, 0, 0);
    // A layer of 0 or more attaches that single slice; a negative one attaches the whole level, so
    // a clear reaches all the layers of an array.
    if (a.layer >= 0) ZGL(binds, glNamedFramebufferTextureLayer)(fbo, point, a.texture, a.level, a.layer);
    else ZGL(binds, glNamedFramebufferTexture)(fbo, point, a.texture, a.level);
    return fbo;
}

// ---- Setters ----

namespace {

// An out-of-range call changes nothing, not even the slots that would fit: with 14 constant buffer
// slots, start 12 and count 3 sets none. Comparing count with N - start avoids the wrap of start +
// count, where 12 + 0xffffffff would come out as 11 and pass. A null `objects` unbinds the range.
template <class T, size_t N>
void setRange(Binding<T> (&slots)[N], UINT start, UINT count, T *const *objects) {
    if (start >= N || count > N - start) return;  // Direct3D ignores an out-of-range call
    for (UINT i = 0; i < count; ++i) slots[start + i].share(objects ? objects[i] : nullptr);
}

}  // namespace

// This and the eight range setters after it differ only in the stage index (0 vertex, 1 geometry,
// 2 pixel) and the slot array they fill.
void Device::VSSetConstantBuffers(UINT start, UINT n, ID3D10Buffer *const *b) {
    countD3dCall();
    setRange(stages_[0].constantBuffers, start, n, b);
}
void Device::GSSetConstantBuffers(UINT start, UINT n, ID3D10Buffer *const *b) {
    countD3dCall();
    setRange(stages_[1].constantBuffers, start, n, b);
}
void Device::PSSetConstantBuffers(UINT start, UINT n, ID3D10Buffer *const *b) {
    countD3dCall();
    setRange(stages_[2].constantBuffers, start, n, b);
}
void Device::VSSetShaderResources(UINT start, UINT n, ID3D10ShaderResourceView *const *v) {
    countD3dCall();
    setRange(stages_[0].views, start, n, v);
}
void Device::GSSetShaderResources(UINT start, UINT n, ID3D10ShaderResourceView *const *v) {
    countD3dCall();
    setRange(stages_[1].views, start, n, v);
}
void Device::PSSetShaderResources(UINT start, UINT n, ID3D10ShaderResourceView *const *v) {
    countD3dCall();
    setRange(stages_[2].views, start, n, v);
}
void Device::VSSetSamplers(UINT start, UINT n, ID3D10SamplerState *const *s) {
    countD3dCall();
    setRange(stages_[0].samplers, start, n, s);
}
void Device::GSSetSamplers(UINT start, UINT n, ID3D10SamplerState *const *s) {
    countD3dCall();
    setRange(stages_[1].samplers, start, n, s);
}
void Device::PSSetSamplers(UINT start, UINT n, ID3D10SamplerState *const *s) {
    countD3dCall();
    setRange(stages_[2].samplers, start, n, s);
}

// The program pointer reaches into the shader object, and the binding set just before is what
// keeps that object alive, so the two must change together. The cast is unchecked: a non-null
// shader must be one of this implementation's own. Null leaves the stage empty.
void Device::VSSetShader(ID3D10VertexShader *s) {
    countD3dCall();
    stages_[0].shader.share(s);
    stages_[0].program = s ? &static_cast<VertexShader *>(s)->program : nullptr;
}
void Device::GSSetShader(ID3D10GeometryShader *s) {
    countD3dCall();
    stages_[1].shader.share(s);
    stages_[1].program = s ? &static_cast<GeometryShader *>(s)->program : nullptr;
}
void Device::PSSetShader(ID3D10PixelShader *s) {
    countD3dCall();
    stages_[2].shader.share(s);
    stages_[2].program = s ? &static_cast<PixelShader *>(s)->program : nullptr;
}

void Device::IASetInputLayout(ID3D10InputLayout *layout) {
    countD3dCall();
    layout_.share(layout);
}

// As in setRange, a range that does not fit is ignored as a whole: with 16 slots, start 15 and n 2
// sets nothing. Missing strides or offsets are recorded as 0.
void Device::IASetVertexBuffers(UINT start, UINT n, ID3D10Buffer *const *buffers, const UINT *strides,
                                const UINT *offsets) {
    countD3dCall();
    if (start >= D3D10_IA_VERTEX_INPUT_RESOURCE_SLOT_COUNT || n > D3D10_IA_VERTEX_INPUT_RESOURCE_SLOT_COUNT - start)
        return;
    for (UINT i = 0; i < n; ++i) {
        VertexStream &s = streams_[start + i];
        // A buffer the stream output writes is bound as no input (Direct3D binds null instead).
        ID3D10Buffer *b = buffers ? buffers[i] : nullptr;
        s.buffer.share(streamingInto(b) ? nullptr : b);
        s.stride = strides ? strides[i] : 0;
        s.offset = offsets ? offsets[i] : 0;
    }
}

// The format is kept twice: as given, for the getter, and decoded, for draws. One that cannot
// index is recorded without complaint and decodes to 0, with which nothing is drawn.
void Device::IASetIndexBuffer(ID3D10Buffer *buffer, DXGI_FORMAT format, UINT offset) {
    countD3dCall();
    indexBuffer_.share(streamingInto(buffer) ? nullptr : buffer);
    indexFormat_ = format;
    indexType_ = decodeIndexFormat(format);
    indexOffset_ = offset;
}

void Device::IASetPrimitiveTopology(D3D10_PRIMITIVE_TOPOLOGY topology) {
    countD3dCall();
    topology_ = topology;
    drawMode_ = decodeTopology(topology);
}

// Replaces the whole set: with n = 2, slots 2 to 7 are unbound. More targets than there are slots
// leaves the earlier set untouched.
void Device::OMSetRenderTargets(UINT n, ID3D10RenderTargetView *const *views, ID3D10DepthStencilView *depth) {
    countD3dCall();
    if (n > D3D10_SIMULTANEOUS_RENDER_TARGET_COUNT) return;
    for (UINT i = 0; i < D3D10_SIMULTANEOUS_RENDER_TARGET_COUNT; ++i)
        targets_[i].share(i < n && views ? views[i] : nullptr);
    targetCount_ = n;
    depthTarget_.share(depth);
}

// blendGl_ points into the state object, which blendState_ keeps alive, so neither may change
// without the other. Both classes are tried because this one setter accepts 10.0 and 10.1 states.
// A null factor means 1 in all four channels.
void Device::OMSetBlendState(ID3D10BlendState *state, const FLOAT factor[4], UINT mask) {
    countD3dCall();
    blendState_.share(state);
    // A foreign object, or none, blends as the default state does.
    if (auto *s1 = dynamic_cast<BlendState1 *>(state)) blendGl_ = &s1->gl;
    else if (auto *s0 = dynamic_cast<BlendState *>(state)) blendGl_ = &s0->gl;
    else blendGl_ = nullptr;
    for (int i = 0; i < 4; ++i) blendFactor_[i] = factor ? factor[i] : 1.0f;
    sampleMask_ = mask;
}

void Device::OMSetDepthStencilState(ID3D10DepthStencilState *state, UINT ref) {
    countD3dCall();
    depthState_.share(state);
    stencilRef_ = ref;
}

void Device::RSSetState(ID3D10RasterizerState *state) {
    countD3dCall();
    rasterizerState_.share(state);
}

// Too many viewports, or a count without an array, keeps the earlier set. Entries from n on keep
// old values, so viewportCount_ must be respected when reading the array; n = 0 leaves none.
void Device::RSSetViewports(UINT n, const D3D10_VIEWPORT *viewports) {
    countD3dCall();
    if (n > kViewports || (n && !viewports)) return;
    viewportCount_ = n;
    for (UINT i = 0; i < n; ++i) viewports_[i] = viewports[i];
}

void Device::RSSetScissorRects(UINT n, const D3D10_RECT *rects) {
    countD3dCall();
    if (n > kViewports || (n && !rects)) return;
    scissorCount_ = n;
    for (UINT i = 0; i < n; ++i) scissors_[i] = rects[i];
}

// Also run by the destructor to let go of everything bound. It makes no GL state calls itself: the
// records change here and the next draw brings GL in line. stage.program and blendGl_ are nulled
// together with the bindings that keep their targets alive. The viewport and scissor arrays keep
// their contents, as the zero counts hide them.
void Device::ClearState() {
    countD3dCall();
    for (auto &stage : stages_) {
        stage.shader.reset();
        stage.program = nullptr;
        for (auto &b : stage.constantBuffers) b.reset();
        for (auto &v : stage.views) v.reset();
        for (auto &s : stage.samplers) s.reset();
    }
    layout_.reset();
    for (auto &s : streams_) {
        s.buffer.reset();
        s.stride = s.offset = 0;
    }
    indexBuffer_.reset();
    indexType_ = 0;
    indexFormat_ = DXGI_FORMAT_UNKNOWN;
    indexOffset_ = 0;
    drawMode_ = kNoDrawMode;
    topology_ = D3D10_PRIMITIVE_TOPOLOGY_UNDEFINED;
    for (auto &t : targets_) t.reset();
    targetCount_ = 0;
    depthTarget_.reset();
    blendState_.reset();
    blendGl_ = nullptr;
    blendFactor_ = {1.0f, 1.0f, 1.0f, 1.0f};
    sampleMask_ = 0xffffffffu;
    depthState_.reset();
    stencilRef_ = 0;
    rasterizerState_.reset();
    for (auto &t : streamTargets_) {
        t.buffer.reset();
        t.offset = 0;
    }
    predicate_.reset();
    predicateValue_ = FALSE;
    viewportCount_ = 0;
    scissorCount_ = 0;
}

void Device::Flush() {
    countD3dCall();
    // Fencing comes before glFlush so that the new fences are submitted with this flush; issued
    // afterwards, they could sit unsubmitted in the command queue.
    fenceLeftRenames();
    ZGL(submits, glFlush)();
}

// Answers with the level the device was created at, not one derived from what GL offers.
D3D10_FEATURE_LEVEL1 Device::GetFeatureLevel() {
    countD3dCall();
    return featureLevel_;
}

// Only a null `levels` is an error. A format or sample count that is not supported succeeds with 0
// levels, so callers must look at the count and not just the result.
HRESULT Device::CheckMultisampleQualityLevels(DXGI_FORMAT format, UINT samples, UINT *levels) {
    countD3dCall();
    if (!levels) return E_INVALIDARG;
    *levels = 0;
    const FormatInfo *f = resourceFormat(format, false);
    if (!f || f->compressed()) return S_OK;
    // A single sample is answered without asking GL, whose list covers multisampled storage.
    if (samples == 1) {
        *levels = 1;
        return S_OK;
    }
    GLint maxSamples = 0;
    ZGL(queries, glGetInternalformativ)(GL_TEXTURE_2D_MULTISAMPLE, f->internalFormat, GL_SAMPLES, 1, &maxSamples);
    // Asked in two steps: how many sample counts the format has, then the counts themselves, which
    // must fit the array of 16.
    GLint countOfCounts = 0;
    ZGL(queries, glGetInternalformativ)
    (GL_TEXTURE_2D_MULTISAMPLE, f->internalFormat, GL_NUM_SAMPLE_COUNTS, 1, &countOfCounts);
    if (countOfCounts <= 0 || countOfCounts > 16) return S_OK;
    GLint counts[16] = {};
    ZGL(queries, glGetInternalformativ)
    (GL_TEXTURE_2D_MULTISAMPLE, f->internalFormat, GL_SAMPLES, countOfCounts, counts);
    // Only an exact match counts: if GL lists 8, 4 and 2, then 4 samples give one quality level,
    // while 3 or 6 give none. No more than one level is ever reported.
    for (GLint i = 0; i < countOfCounts; ++i)
        if (counts[i] == static_cast<GLint>(samples)) *levels = 1;
    return S_OK;
}

}  // namespace zd::d3d10::gl

namespace zd::d3d10 {
// Exposes the counters outside the gl namespace; it is the same instance the backend counts into.
GlStats &glStats() { return gl::statsInstance(); }
}  // namespace zd::d3d10

// Validates the arguments one by one, then creates the device. The driver type is checked but not
// passed on, so every accepted type yields the same GL device.
HRESULT D3D10CreateDevice1(IDXGIAdapter *adapter, D3D10_DRIVER_TYPE driverType, HMODULE software, UINT flags,
                           D3D10_FEATURE_LEVEL1 level, UINT sdkVersion, ID3D10Device1 **device) {
    // Cleared before any check, so each refusal below leaves the caller with null and not an old
    // pointer.
    if (device) *device = nullptr;
    using zd::d3d10::gl::refuse;
    if (!device) return refuse("D3D10CreateDevice1", "no ppDevice");
    if (driverType != D3D10_DRIVER_TYPE_HARDWARE && driverType != D3D10_DRIVER_TYPE_REFERENCE &&
        driverType != D3D10_DRIVER_TYPE_NULL && driverType != D3D10_DRIVER_TYPE_SOFTWARE &&
        driverType != D3D10_DRIVER_TYPE_WARP)
        return refuse("D3D10CreateDevice1", "DriverType %u is not a D3D10_DRIVER_TYPE value", unsigned(driverType));
    if (software && driverType != D3D10_DRIVER_TYPE_SOFTWARE)
        return refuse("D3D10CreateDevice1", "a Software module needs D3D10_DRIVER_TYPE_SOFTWARE");
    // The 9.x levels of the enumeration are refused along with values outside it.
    if (level != D3D10_FEATURE_LEVEL_10_1 && level != D3D10_FEATURE_LEVEL_10_0)
        return refuse("D3D10CreateDevice1", "HardwareLevel 0x%x is neither 10.0 nor 10.1", unsigned(level));
    if (sdkVersion != D3D10_1_SDK_VERSION)
        return refuse("D3D10CreateDevice1", "SDKVersion %u is not D3D10_1_SDK_VERSION", sdkVersion);
    HRESULT hr = zd::d3d10::gl::Device::create(level, flags, device);
    // The cast holds because Device::create puts nothing but a Device in *device. The adapter is
    // recorded only once creation has succeeded.
    if (SUCCEEDED(hr)) static_cast<zd::d3d10::gl::Device *>(*device)->adapter_.share(adapter);
    return hr;
}
