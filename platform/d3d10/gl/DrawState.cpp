// Draw-time application of the bound Direct3D state to GL, through the cache of last-set values,
// and the draws and clears that use it. Each apply step goes through update(), which compares
// before it calls; the state objects hand it GL values decoded when they were made.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include <cstdio>

#include "Device.h"
#include "Quirks.h"

namespace zd::d3d10::gl {
namespace {

// Direct3D's state when no object is bound, in GL's terms.
const GlBlend kDefaultBlend = decodeState(D3D10_BLEND_DESC{FALSE,
                                                           {},
                                                           D3D10_BLEND_ONE,
                                                           D3D10_BLEND_ZERO,
                                                           D3D10_BLEND_OP_ADD,
                                                           D3D10_BLEND_ONE,
                                                           D3D10_BLEND_ZERO,
                                                           D3D10_BLEND_OP_ADD,
                                                           {15, 15, 15, 15, 15, 15, 15, 15}});
const GlDepthStencil kDefaultDepth = decodeState(D3D10_DEPTH_STENCIL_DESC{
    TRUE,
    D3D10_DEPTH_WRITE_MASK_ALL,
    D3D10_COMPARISON_LESS,
    FALSE,
    0xff,
    0xff,
    {D3D10_STENCIL_OP_KEEP, D3D10_STENCIL_OP_KEEP, D3D10_STENCIL_OP_KEEP, D3D10_COMPARISON_ALWAYS},
    {D3D10_STENCIL_OP_KEEP, D3D10_STENCIL_OP_KEEP, D3D10_STENCIL_OP_KEEP, D3D10_COMPARISON_ALWAYS}});
const GlRasterizer kDefaultRaster = decodeState(
    D3D10_RASTERIZER_DESC{D3D10_FILL_SOLID, D3D10_CULL_BACK, FALSE, 0, 0.0f, 0.0f, TRUE, FALSE, FALSE, FALSE});

// Makes the next draw set the clamp (after glPolygonOffsetClamp's other arguments changed).
const float kUnknownClamp = std::numeric_limits<float>::quiet_NaN();

void enableIf(bool &cached, bool on, GLenum cap) {
    update(cached, on, [&] { on ? ZGL(state, glEnable)(cap) : ZGL(state, glDisable)(cap); });
}

float srgbEncode(float c) {
    c = std::clamp(c, 0.0f, 1.0f);
    return c <= 0.0031308f ? c * 12.92f : 1.055f * std::pow(c, 1.0f / 2.4f) - 0.055f;
}

// The part of an attachment's texture a clear covers: a 1D array keeps its slices in y.
struct ClearRegion {
    GLint y, z;
    GLsizei height, depth;
};
ClearRegion clearRegion(const Attachment &a) {
    const GLint first = a.layer >= 0 ? a.layer : 0;
    if (a.target == GL_TEXTURE_1D_ARRAY) return {first, 0, a.layers, 1};
    return {0, first, static_cast<GLsizei>(a.height), a.layers};
}

}  // namespace

// The framebuffer of these views, from the cache of every set drawn or cleared so far, made at
// the first use of the set: one framebuffer per set, so switching targets only binds.
size_t Device::cachedFramebuffer(RenderTargetView *const *colors, DepthStencilView *depth, uint8_t written) {
    FramebufferEntry key;
    for (UINT i = 0; i < D3D10_SIMULTANEOUS_RENDER_TARGET_COUNT; ++i) key.colors[i] = colors[i] ? colors[i]->id : 0;
    key.depth = depth ? depth->id : 0;
    key.written = written;
    auto same = [&](const FramebufferEntry &e) {
        return e.depth == key.depth && e.written == key.written &&
               std::memcmp(e.colors, key.colors, sizeof key.colors) == 0;
    };
    if (lastFramebuffer_ < framebuffers_.size() && same(framebuffers_[lastFramebuffer_])) return lastFramebuffer_;
    for (size_t i = 0; i < framebuffers_.size(); ++i)
        if (same(framebuffers_[i])) return i;
    ZGL(objects, glCreateFramebuffers)(1, &key.fbo);
    auto attach = [&](GLenum point, const Attachment &a) {
        if (a.layer >= 0) ZGL(objects, glNamedFramebufferTextureLayer)(key.fbo, point, a.texture, a.level, a.layer);
        else ZGL(objects, glNamedFramebufferTexture)(key.fbo, point, a.texture, a.level);
    };
    GLenum buffers[D3D10_SIMULTANEOUS_RENDER_TARGET_COUNT];
    for (UINT i = 0; i < D3D10_SIMULTANEOUS_RENDER_TARGET_COUNT; ++i) {
        buffers[i] = GL_NONE;
        if (!colors[i]) continue;
        attach(GL_COLOR_ATTACHMENT0 + i, colors[i]->attachment);
        if (written >> i & 1) buffers[i] = GL_COLOR_ATTACHMENT0 + i;
    }
    if (depth) {
        const Attachment &a = depth->attachment;
        attach(a.format->kind == FormatKind::DepthStencil ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT, a);
    }
    ZGL(objects, glNamedFramebufferDrawBuffers)(key.fbo, D3D10_SIMULTANEOUS_RENDER_TARGET_COUNT, buffers);
    framebuffers_.push_back(key);
    return framebuffers_.size() - 1;
}

bool Device::applyFramebuffer() {
    RenderTargetView *colors[D3D10_SIMULTANEOUS_RENDER_TARGET_COUNT];
    bool any = false;
    for (UINT i = 0; i < D3D10_SIMULTANEOUS_RENDER_TARGET_COUNT; ++i) {
        colors[i] = static_cast<RenderTargetView *>(targets_[i].get());
        any = any || colors[i];
    }
    auto *depth = static_cast<DepthStencilView *>(depthTarget_.get());
    if (!any && !depth) return false;  // nothing to draw into
    const Program *pixel = stages_[2].program;
    lastFramebuffer_ = cachedFramebuffer(colors, depth, pixel ? pixel->targetMask : 0);
    bindDrawFramebuffer(framebuffers_[lastFramebuffer_].fbo);
    return true;
}

void Device::applyPrograms() {
    static const GLbitfield bits[3] = {GL_VERTEX_SHADER_BIT, GL_GEOMETRY_SHADER_BIT, GL_FRAGMENT_SHADER_BIT};
    // The stages meet here: a geometry stage reads the vertex stage, a pixel stage the stage
    // before it, each by semantic (Shaders.cpp).
    Program *vs = stages_[0].program, *gs = stages_[1].program, *ps = stages_[2].program;
    // A geometry stage made from a vertex stage's code with a declaration passes the vertex
    // stage through: that stage, relinked to stream, is the last before the rasteriser.
    activeStream_ = gs ? gs->streamOut.get() : nullptr;
    GLuint vertexName = vs ? vs->name : 0;
    if (activeStream_ && activeStream_->passThrough) {
        gs = nullptr;
        if (vs && !activeStream_->elements.empty()) {
            const GLuint streaming = streamVertexProgram(*vs, *activeStream_);
            if (streaming) vertexName = streaming;
            else activeStream_ = nullptr;
        }
    }
    const GLuint names[3] = {vertexName, gs ? linkedProgram(*gs, vs) : 0, ps ? linkedProgram(*ps, gs ? gs : vs) : 0};
    for (int s = 0; s < 3; ++s)
        update(gl.programs[s], names[s], [&] { ZGL(binds, glUseProgramStages)(pipeline_, bits[s], names[s]); });
    // Direct3D clips by every SV_ClipDistance the last stage before the rasteriser writes; GL only
    // by the distances enabled.
    const Program *last = gs ? gs : vs;
    const uint32_t clips = last ? last->clipDistances : 0;
    for (uint32_t i = 0; i < 8; ++i) enableIf(gl.clipDistance[i], i < clips, GL_CLIP_DISTANCE0 + i);
}

// Copies the Direct3D-packed bytes of `buffer` into the block's std140 bytes, run by run; what
// the buffer does not cover reads 0, as Direct3D reads past the end of a bound buffer.
static void repack(const ConstantBlock &layout, const std::vector<uint8_t> &from, std::vector<uint8_t> &to) {
    for (const ConstantRun &run : layout.runs) {
        uint8_t *dst = to.data() + run.glOffset;
        const size_t have = run.d3dOffset < from.size() ? std::min<size_t>(run.size, from.size() - run.d3dOffset) : 0;
        if (have) std::memcpy(dst, from.data() + run.d3dOffset, have);
        if (have < run.size) std::memset(dst + have, 0, run.size - have);
    }
}

void Device::applyConstants() {
    for (auto &stage : stages_) {
        Program *p = stage.program;
        if (!p) continue;
        for (size_t i = 0; i < p->blocks.size(); ++i) {
            const ConstantBlock &layout = p->shader.constantBlocks[i];
            ProgramBlock &block = p->blocks[i];
            auto *buffer = static_cast<Buffer *>(stage.constantBuffers[layout.slot].get());
            // Uploaded when the contents or the binding changed: versions are unique per write.
            if (buffer && block.uploaded != buffer->version) {
                repack(layout, buffer->cpu, block.bytes);
                ZGL(uploads, glNamedBufferSubData)(block.buffer, 0, GLsizeiptr(block.bytes.size()), block.bytes.data());
                block.uploaded = buffer->version;
            } else if (!buffer && block.uploaded) {
                std::fill(block.bytes.begin(), block.bytes.end(), uint8_t(0));
                ZGL(uploads, glNamedBufferSubData)(block.buffer, 0, GLsizeiptr(block.bytes.size()), block.bytes.data());
                block.uploaded = 0;
            }
            update(gl.uniformBuffers[block.binding], block.buffer, [&] {
                ZGL(binds, glBindBufferBase)(GL_UNIFORM_BUFFER, block.binding, block.buffer);
            });
        }
    }
}

void Device::applyTextures() {
    for (size_t s = 0; s < std::size(stages_); ++s) {
        StageBindings &stage = stages_[s];
        Program *p = stage.program;
        if (!p) continue;
        applyBufferRanges(stage, gl.programs[s]);
        for (const CombinedTexture &t : p->shader.textures) {
            auto *view = static_cast<ShaderResourceView *>(stage.views[t.textureSlot].get());
            if (view && view->texture.target == GL_TEXTURE_BUFFER) view->followBuffer();
            GLuint texture = view ? view->texture.name : 0;
            SamplerState *sampler =
                t.samplerSlot >= 0 ? static_cast<SamplerState *>(stage.samplers[t.samplerSlot].get()) : nullptr;
            GLuint samplerName = sampler ? sampler->sampler : 0;
            // No view: the unit reads zeros in every channel, whatever the sampler's type.
            const GLuint want = texture ? texture : kZeroTextures;
            update(gl.textures[t.unit], want, [&] {
                if (texture) ZGL(binds, glBindTextureUnit)(t.unit, texture);
                else bindZeroTextures(t.unit);
            });
            update(gl.samplers[t.unit], samplerName, [&] { ZGL(binds, glBindSampler)(t.unit, samplerName); });
        }
    }
}

void Device::applyBufferRanges(StageBindings &stage, GLuint program) {
    if (!program) return;
    const std::vector<CombinedTexture> &textures = stage.program->shader.textures;
    std::vector<BufferRange> &ranges = bufferRanges_[program];
    if (ranges.size() != textures.size()) {  // the program's first draw
        ranges.assign(textures.size(), BufferRange{});
        for (size_t k = 0; k < textures.size(); ++k)
            ranges[k].location = ZGL(queries, glGetUniformLocation)(
                program, (textures[k].uniformName + d3d10::kBufferRangeSuffix).c_str());
    }
    for (size_t k = 0; k < textures.size(); ++k) {
        BufferRange &r = ranges[k];
        if (r.location < 0) continue;
        auto *view = static_cast<ShaderResourceView *>(stage.views[textures[k].textureSlot].get());
        const bool buffer = view && view->texture.target == GL_TEXTURE_BUFFER;
        const GLint first = buffer ? view->bufferFirst : 0, count = buffer ? view->bufferCount : view ? 1 : 0;
        if (r.first == first && r.count == count) continue;
        r.first = first, r.count = count;
        ZGL(binds, glProgramUniform2i)(program, r.location, first, count);
    }
}

void Device::applyInputAssembly(bool indexed) {
    auto *layout = static_cast<InputLayout *>(layout_.get());
    const GLuint vao = layout ? layout->vao : emptyVertexArray_;
    update(gl.vertexArray, vao, [&] { ZGL(binds, glBindVertexArray)(vao); });
    if (layout) {
        for (uint32_t mask = layout->slotMask; mask; mask &= mask - 1) {
            const int slot = __builtin_ctz(mask);
            const VertexStream &s = streams_[slot];
            auto *buffer = static_cast<Buffer *>(s.buffer.get());
            const InputLayout::Binding want{buffer ? buffer->id : 0, s.offset, s.stride};
            update(layout->bindings[slot], want, [&] {
                ZGL(binds, glVertexArrayVertexBuffer)(vao, slot, buffer ? buffer->name : 0, s.offset, s.stride);
            });
        }
    }
    if (indexed) {
        auto *buffer = static_cast<Buffer *>(indexBuffer_.get());
        uint64_t &have = layout ? layout->indexBuffer : emptyArrayIndexBuffer_;
        const uint64_t want = buffer ? buffer->id : 0;
        update(have, want, [&] { ZGL(binds, glVertexArrayElementBuffer)(vao, buffer ? buffer->name : 0); });
    }
}

void Device::applyViewportAndScissor(const GlRasterizer &raster) {
    Rect v = {0, 0, 0, 0};
    DepthRange range = {0.0f, 1.0f};
    if (viewportCount_) {
        const D3D10_VIEWPORT &vp = viewports_[0];
        v = {vp.TopLeftX, vp.TopLeftY, static_cast<GLint>(vp.Width), static_cast<GLint>(vp.Height)};
        range = {vp.MinDepth, vp.MaxDepth};
    } else {
        // No viewport set: cover the first target, as a forgiving default.
        const Attachment *a = targets_[0]    ? &static_cast<RenderTargetView *>(targets_[0].get())->attachment
                              : depthTarget_ ? &static_cast<DepthStencilView *>(depthTarget_.get())->attachment
                                             : nullptr;
        if (a) v[2] = static_cast<GLint>(a->width), v[3] = static_cast<GLint>(a->height);
    }
    update(gl.viewport, v, [&] { ZGL(state, glViewport)(v[0], v[1], v[2], v[3]); });
    update(gl.depthRange, range, [&] { ZGL(state, glDepthRangef)(range[0], range[1]); });
    // The further viewports, which a geometry stage selects with SV_ViewportArrayIndex.
    for (UINT i = 1; i < viewportCount_; ++i) {
        const D3D10_VIEWPORT &vp = viewports_[i];
        const Rect w = {vp.TopLeftX, vp.TopLeftY, static_cast<GLint>(vp.Width), static_cast<GLint>(vp.Height)};
        const DepthRange r = {vp.MinDepth, vp.MaxDepth};
        update(gl.viewports[i], w, [&] {
            ZGL(state, glViewportIndexedf)(i, GLfloat(w[0]), GLfloat(w[1]), GLfloat(w[2]), GLfloat(w[3]));
        });
        update(gl.depthRanges[i], r, [&] { ZGL(state, glDepthRangeIndexed)(i, r[0], r[1]); });
    }
    setScissorTest(raster.scissor);
    if (raster.scissor) {
        auto rect = [&](UINT i) -> Rect {
            if (i >= scissorCount_) return {0, 0, 0, 0};
            const D3D10_RECT &r = scissors_[i];
            return {r.left, r.top, std::max(0, r.right - r.left), std::max(0, r.bottom - r.top)};
        };
        const Rect s = rect(0);
        update(gl.scissor, s, [&] { ZGL(state, glScissor)(s[0], s[1], s[2], s[3]); });
        for (UINT i = 1; i < std::max(viewportCount_, scissorCount_); ++i) {
            const Rect si = rect(i);
            update(gl.scissors[i], si, [&] { ZGL(state, glScissorIndexed)(i, si[0], si[1], si[2], si[3]); });
        }
    }
}

void Device::applyBlend() {
    const GlBlend &b = blendGl_ ? *blendGl_ : kDefaultBlend;
    for (GLuint i = 0; i < 8; ++i) {
        const bool on = b.enable[i];
        update(gl.blend[i], on, [&] { on ? ZGL(state, glEnablei)(GL_BLEND, i) : ZGL(state, glDisablei)(GL_BLEND, i); });
        const uint8_t mask = b.writeMask[i];
        update(gl.colorMask[i], mask, [&] {
            ZGL(state, glColorMaski)(i, mask & 1, (mask >> 1) & 1, (mask >> 2) & 1, (mask >> 3) & 1);
        });
    }
    if (b.anyEnabled && b.independent) {
        // Each target its own way, and only the targets that blend.
        for (GLuint i = 0; i < 8; ++i) {
            if (!b.enable[i]) continue;
            const BlendFunc &f = b.func[i];
            update(gl.blendFunc[i], f, [&] {
                ZGL(state, glBlendFuncSeparatei)(i, f.src, f.dst, f.srcAlpha, f.dstAlpha);
            });
            const BlendEquation &e = b.equation[i];
            update(gl.blendEquation[i], e, [&] { ZGL(state, glBlendEquationSeparatei)(i, e.rgb, e.alpha); });
        }
    } else if (b.anyEnabled) {
        // One call sets every target, made when any target blends otherwise.
        const BlendFunc &f = b.func[0];
        const BlendEquation &e = b.equation[0];
        bool funcDiffers = false, equationDiffers = false;
        for (GLuint i = 0; i < 8; ++i) {
            funcDiffers = funcDiffers || std::memcmp(&gl.blendFunc[i], &f, sizeof f) != 0;
            equationDiffers = equationDiffers || std::memcmp(&gl.blendEquation[i], &e, sizeof e) != 0;
        }
        if (funcDiffers) {
            ZGL(state, glBlendFuncSeparate)(f.src, f.dst, f.srcAlpha, f.dstAlpha);
            for (BlendFunc &cached : gl.blendFunc) cached = f;
        }
        if (equationDiffers) {
            ZGL(state, glBlendEquationSeparate)(e.rgb, e.alpha);
            for (BlendEquation &cached : gl.blendEquation) cached = e;
        }
    }
    if (b.anyEnabled) {
        const Colour &c = blendFactor_;
        if (b.usesFactor) update(gl.blendColor, c, [&] { ZGL(state, glBlendColor)(c[0], c[1], c[2], c[3]); });
    }
    // GL applies the sample mask only to multisample rasterization (applyRasterizer turns it on
    // for a mask that is not all ones).
    const bool masked = sampleMask_ != 0xffffffffu;
    enableIf(gl.sampleMaskEnabled, masked, GL_SAMPLE_MASK);
    if (masked) update(gl.sampleMask, GLuint(sampleMask_), [&] { ZGL(state, glSampleMaski)(0, sampleMask_); });
    enableIf(gl.alphaToCoverage, b.alphaToCoverage, GL_SAMPLE_ALPHA_TO_COVERAGE);
}

void Device::applyDepthStencil() {
    const GlDepthStencil &d = depthState_ ? static_cast<DepthStencilState *>(depthState_.get())->gl : kDefaultDepth;
    enableIf(gl.depthTest, d.depthTest, GL_DEPTH_TEST);
    if (d.depthTest) {
        update(gl.depthWrite, d.depthWrite, [&] { ZGL(state, glDepthMask)(d.depthWrite ? GL_TRUE : GL_FALSE); });
        update(gl.depthFunc, d.depthFunc, [&] { ZGL(state, glDepthFunc)(d.depthFunc); });
    }
    enableIf(gl.stencilTest, d.stencilTest, GL_STENCIL_TEST);
    if (!d.stencilTest) return;
    const GLint ref = static_cast<GLint>(stencilRef_ & 0xff);
    auto face = [&](GLenum which, StencilFace &have, const GlDepthStencil::Face &want) {
        const StencilFunc func = {want.func, ref, d.readMask};
        update(have.func, func, [&] { ZGL(state, glStencilFuncSeparate)(which, func.func, func.ref, func.readMask); });
        const StencilOps &ops = want.ops;
        update(have.ops, ops, [&] { ZGL(state, glStencilOpSeparate)(which, ops.fail, ops.depthFail, ops.pass); });
        update(have.writeMask, d.writeMask, [&] { ZGL(state, glStencilMaskSeparate)(which, d.writeMask); });
    };
    face(GL_FRONT, gl.front, d.front);
    face(GL_BACK, gl.back, d.back);
}

const GlRasterizer &Device::applyRasterizer() {
    const GlRasterizer &r =
        rasterizerState_ ? static_cast<RasterizerState *>(rasterizerState_.get())->gl : kDefaultRaster;
    update(gl.polygonMode, r.polygonMode, [&] { ZGL(state, glPolygonMode)(GL_FRONT_AND_BACK, r.polygonMode); });
    enableIf(gl.cull, r.cull, GL_CULL_FACE);
    if (r.cull) update(gl.cullFace, r.cullFace, [&] { ZGL(state, glCullFace)(r.cullFace); });
    update(gl.frontFace, r.frontFace, [&] { ZGL(state, glFrontFace)(r.frontFace); });
    enableIf(gl.depthClamp, r.depthClamp, GL_DEPTH_CLAMP);
    enableIf(gl.multisample, r.multisample || sampleMask_ != 0xffffffffu, GL_MULTISAMPLE);
    update(gl.polygonOffset, r.polygonOffset, [&] {
        if (r.polygonOffset) ZGL(state, glEnable)(GL_POLYGON_OFFSET_FILL), ZGL(state, glEnable)(GL_POLYGON_OFFSET_LINE);
        else ZGL(state, glDisable)(GL_POLYGON_OFFSET_FILL), ZGL(state, glDisable)(GL_POLYGON_OFFSET_LINE);
    });
    if (r.polygonOffset) {
        // Direct3D's bias is DepthBias steps of the depth format, r, plus the slope term, then
        // clamped. GL's unit on normalised depth is two of those steps (llvmpipe, Quirks.h), on
        // float depth the same one.
        const Attachment *depth =
            depthTarget_ ? &static_cast<DepthStencilView *>(depthTarget_.get())->attachment : nullptr;
        const bool normalised =
            depth && depth->format->type != GL_FLOAT && depth->format->type != GL_FLOAT_32_UNSIGNED_INT_24_8_REV;
        const float perUnit = normalised ? quirks::kPolygonOffsetUnitSteps : 1.0f;
        const PolygonOffset o{r.offset.factor, r.offset.units / perUnit};
        if (polygonOffsetClamp_) {
            update(gl.offset, o, [&] { gl.offsetClamp = kUnknownClamp; });
            update(gl.offsetClamp, r.offsetClamp, [&] {
                ZGL(state, polygonOffsetClamp_)(o.factor, o.units, r.offsetClamp);
            });
        } else {
            update(gl.offset, o, [&] { ZGL(state, glPolygonOffset)(o.factor, o.units); });
        }
    }
    return r;
}

void Device::allowRasterizing() { enableIf(gl.rasterizerDiscard, false, GL_RASTERIZER_DISCARD); }

namespace {

// A quad over the whole viewport (a rectangle, as the driver's own blit draws), its texture
// coordinates mirrored in y: window row 0 is the bottom, the back buffer's the top. The pixel
// stage is a bare texture read of an interpolated coordinate, a shape the driver copies by its
// fast path.
const char kPresentVertex[] = R"(#version 450
out gl_PerVertex { vec4 gl_Position; };
layout(location = 0) out vec2 uv;
void main() {
    uv = vec2(float(gl_VertexID & 1), float(gl_VertexID >> 1));
    gl_Position = vec4(uv * 2.0 - 1.0, 0.0, 1.0);
}
)";
const char kPresentPixel[] = R"(#version 450
layout(binding = 0) uniform sampler2D backBuffer;
layout(location = 0) in vec2 uv;
layout(location = 0) out vec4 colour;
void main() { colour = texture(backBuffer, uv); }
)";

GLuint presentProgram(GLenum type, const char *text) {
    const GLuint name = ZGL(objects, glCreateShaderProgramv)(type, 1, &text);
    GLint linked = GL_FALSE;
    if (name) ZGL(queries, glGetProgramiv)(name, GL_LINK_STATUS, &linked);
    if (linked) return name;
    if (name) ZGL(objects, glDeleteProgram)(name);
    return 0;
}

}  // namespace

// A draw, not a blit: the driver's blit makes and frees a surface and a sampler view of its own
// each time, where this draw reuses the device's objects.
bool Device::drawPresented(GLuint source, GLsizei w, GLsizei h, bool linear) {
    PresentTargets &p = present;
    if (!p.vertexProgram && !p.drawRefused) {
        p.vertexProgram = presentProgram(GL_VERTEX_SHADER, kPresentVertex);
        p.pixelProgram = presentProgram(GL_FRAGMENT_SHADER, kPresentPixel);
        if (!p.vertexProgram || !p.pixelProgram) {
            if (p.vertexProgram) ZGL(objects, glDeleteProgram)(p.vertexProgram);
            if (p.pixelProgram) ZGL(objects, glDeleteProgram)(p.pixelProgram);
            p.vertexProgram = p.pixelProgram = 0;
            p.drawRefused = true;
            std::fprintf(stderr, "d3d10: Present: GL refused the present draw's programs; presenting by blit\n");
        } else {
            ZGL(objects, glCreateSamplers)(2, p.samplers);
            for (int i = 0; i < 2; ++i) {
                const GLint filter = i ? GL_LINEAR : GL_NEAREST;
                ZGL(objects, glSamplerParameteri)(p.samplers[i], GL_TEXTURE_MIN_FILTER, filter);
                ZGL(objects, glSamplerParameteri)(p.samplers[i], GL_TEXTURE_MAG_FILTER, filter);
                ZGL(objects, glSamplerParameteri)(p.samplers[i], GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
                ZGL(objects, glSamplerParameteri)(p.samplers[i], GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            }
        }
    }
    if (!p.vertexProgram) return false;
    if (w <= 0 || h <= 0) return true;  // a window with no pixels (minimised) shows nothing
    bindDrawFramebuffer(0);
    allowRasterizing();
    setScissorTest(false);
    const Rect v = {0, 0, w, h};
    update(gl.viewport, v, [&] { ZGL(state, glViewport)(v[0], v[1], v[2], v[3]); });
    static const GLbitfield bits[3] = {GL_VERTEX_SHADER_BIT, GL_GEOMETRY_SHADER_BIT, GL_FRAGMENT_SHADER_BIT};
    const GLuint names[3] = {p.vertexProgram, 0, p.pixelProgram};
    for (int s = 0; s < 3; ++s)
        update(gl.programs[s], names[s], [&] { ZGL(binds, glUseProgramStages)(pipeline_, bits[s], names[s]); });
    for (uint32_t i = 0; i < 8; ++i) enableIf(gl.clipDistance[i], false, GL_CLIP_DISTANCE0 + i);
    update(gl.vertexArray, emptyVertexArray_, [&] { ZGL(binds, glBindVertexArray)(emptyVertexArray_); });
    update(gl.textures[0], source, [&] { ZGL(binds, glBindTextureUnit)(0, source); });
    const GLuint sampler = p.samplers[linear ? 1 : 0];
    update(gl.samplers[0], sampler, [&] { ZGL(binds, glBindSampler)(0, sampler); });
    update(gl.blend[0], false, [&] { ZGL(state, glDisablei)(GL_BLEND, 0); });
    update(gl.colorMask[0], uint8_t(15), [&] { ZGL(state, glColorMaski)(0, GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE); });
    enableIf(gl.alphaToCoverage, false, GL_SAMPLE_ALPHA_TO_COVERAGE);
    enableIf(gl.sampleMaskEnabled, false, GL_SAMPLE_MASK);
    enableIf(gl.depthTest, false, GL_DEPTH_TEST);
    enableIf(gl.stencilTest, false, GL_STENCIL_TEST);
    enableIf(gl.cull, false, GL_CULL_FACE);
    update(gl.polygonMode, GLenum(GL_FILL), [&] { ZGL(state, glPolygonMode)(GL_FRONT_AND_BACK, GL_FILL); });
    // The window gets the back buffer's bytes unchanged, as Direct3D hands them over, even on a
    // window surface that would encode them.
    ZGL(state, glDisable)(GL_FRAMEBUFFER_SRGB);
    ZGL(draws, glDrawArrays)(GL_TRIANGLE_STRIP, 0, 4);
    ZGL(state, glEnable)(GL_FRAMEBUFFER_SRGB);
    return true;
}

bool Device::applyDrawState(bool indexed) {
    bool drawsPixels = applyFramebuffer();
    // On one-sample targets the mask's bit 0 is the only sample: without it nothing is written.
    if (drawsPixels && !(sampleMask_ & 1)) {
        const Attachment *a = targets_[0]    ? &static_cast<RenderTargetView *>(targets_[0].get())->attachment
                              : depthTarget_ ? &static_cast<DepthStencilView *>(depthTarget_.get())->attachment
                                             : nullptr;
        if (a && a->resource && a->resource->samples == 1) drawsPixels = false;
    }
    // A draw that writes no pixel is still made for what it streams, with rasterisation off.
    if (!drawsPixels && !streamTargetsBound()) return false;
    enableIf(gl.rasterizerDiscard, !drawsPixels, GL_RASTERIZER_DISCARD);
    applyPrograms();
    applyConstants();
    applyTextures();
    applyInputAssembly(indexed);
    applyViewportAndScissor(applyRasterizer());
    applyBlend();
    applyDepthStencil();
    return true;
}

void Device::drawArrays(UINT vertexCount, UINT start, UINT instanceCount, UINT startInstance) {
    if (drawMode_ == kNoDrawMode || vertexCount == 0 || instanceCount == 0 || !stages_[0].program ||
        !applyDrawState(false) || !beginPredicatedDraw())
        return;
    const bool streamed = beginStreamOut();
    if (instanceCount == 1 && startInstance == 0) {
        ZGL(draws, glDrawArrays)(drawMode_, static_cast<GLint>(start), static_cast<GLsizei>(vertexCount));
    } else {
        // Per-instance elements are read at startInstance + instance / step rate, as the base
        // instance does in GL; SV_InstanceID counts from 0 in both.
        ZGL(draws, glDrawArraysInstancedBaseInstance)
        (drawMode_, static_cast<GLint>(start), static_cast<GLsizei>(vertexCount), static_cast<GLsizei>(instanceCount),
         startInstance);
    }
    if (streamed) endStreamOut();
    endPredicatedDraw();
}

void Device::Draw(UINT vertexCount, UINT start) {
    countD3dCall();
    drawArrays(vertexCount, start, 1, 0);
}

void Device::DrawInstanced(UINT vertexCount, UINT instanceCount, UINT start, UINT startInstance) {
    countD3dCall();
    drawArrays(vertexCount, start, instanceCount, startInstance);
}

// The byte offset of the first index an indexed draw reads, or -1 when the draw is not made:
// nothing to draw with, indices past the end of the buffer (those are not read: the draw is
// dropped instead), or a predicate that skips it. A draw made ends with endPredicatedDraw.
int64_t Device::indexedDrawOffset(UINT indexCount, UINT startIndex) {
    auto *buffer = static_cast<Buffer *>(indexBuffer_.get());
    if (drawMode_ == kNoDrawMode || indexCount == 0 || !buffer || !buffer->name || !stages_[0].program || !indexType_)
        return -1;
    const uint64_t size = indexType_ == GL_UNSIGNED_SHORT ? 2 : 4;
    const uint64_t offset = indexOffset_ + uint64_t(startIndex) * size;
    if (offset + uint64_t(indexCount) * size > buffer->desc.ByteWidth) return -1;
    return applyDrawState(true) && beginPredicatedDraw() ? int64_t(offset) : -1;
}

void Device::DrawIndexed(UINT indexCount, UINT startIndex, INT baseVertex) {
    countD3dCall();
    const int64_t offset = indexedDrawOffset(indexCount, startIndex);
    if (offset < 0) return;
    const bool streamed = beginStreamOut();
    ZGL(draws, glDrawElementsBaseVertex)
    (drawMode_, static_cast<GLsizei>(indexCount), indexType_,
     reinterpret_cast<const void *>(static_cast<uintptr_t>(offset)), baseVertex);
    if (streamed) endStreamOut();
    endPredicatedDraw();
}

void Device::DrawIndexedInstanced(UINT indexCount, UINT instanceCount, UINT startIndex, INT baseVertex,
                                  UINT startInstance) {
    countD3dCall();
    if (instanceCount == 0) return;
    const int64_t offset = indexedDrawOffset(indexCount, startIndex);
    if (offset < 0) return;
    const bool streamed = beginStreamOut();
    ZGL(draws, glDrawElementsInstancedBaseVertexBaseInstance)
    (drawMode_, static_cast<GLsizei>(indexCount), indexType_,
     reinterpret_cast<const void *>(static_cast<uintptr_t>(offset)), static_cast<GLsizei>(instanceCount), baseVertex,
     startInstance);
    if (streamed) endStreamOut();
    endPredicatedDraw();
}

// ---- Clears: the whole view, whatever scissor and write masks the draws use ----

// A view of one 2D slice (the back buffer, a render target texture, one slice of an array) is
// cleared as a draw would write it: through the framebuffer a draw into it alone binds, in the
// driver's queue with the draws around it. Clearing the texture's memory instead waits for the
// draws before it and fills every pixel on this thread (llvmpipe: about 1 ms a frame at
// 1920x1080). sRGB targets encode the linear colour themselves, as draws do (GL_FRAMEBUFFER_SRGB
// is on outside a present). False when the view takes the texture clear: other kinds of view, a
// framebuffer GL cannot draw into.
bool Device::clearThroughFramebuffer(RenderTargetView &view, const FLOAT rgba[4]) {
    const Attachment &a = view.attachment;
    const bool oneSlice = !a.layered && a.layers == 1 &&
                          (a.target == GL_TEXTURE_2D || a.target == GL_TEXTURE_2D_MULTISAMPLE ||
                           a.target == GL_TEXTURE_2D_ARRAY || a.target == GL_TEXTURE_2D_MULTISAMPLE_ARRAY);
    if (!oneSlice) return false;
    RenderTargetView *colors[D3D10_SIMULTANEOUS_RENDER_TARGET_COUNT] = {&view};
    // Slot 0 alone, as a draw writing SV_Target0 has it, so the draws after share the framebuffer.
    const size_t index = cachedFramebuffer(colors, nullptr, 1);
    FramebufferEntry &entry = framebuffers_[index];
    if (entry.complete == FramebufferEntry::kUnchecked)
        entry.complete =
            ZGL(queries, glCheckNamedFramebufferStatus)(entry.fbo, GL_DRAW_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE
                ? FramebufferEntry::kComplete
                : FramebufferEntry::kIncomplete;
    if (entry.complete != FramebufferEntry::kComplete) return false;
    // Direct3D's clear ignores the scissor and the write masks, which GL's obeys; the cache
    // gives the next draw back what it wants.
    setScissorTest(false);
    allowRasterizing();
    update(gl.colorMask[0], uint8_t(15), [&] { ZGL(state, glColorMaski)(0, GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE); });
    switch (a.format->kind) {
    case FormatKind::Uint: {
        GLuint v[4];
        for (int i = 0; i < 4; ++i) v[i] = rgba[i] > 0.0f ? static_cast<GLuint>(rgba[i]) : 0u;
        ZGL(copies, glClearNamedFramebufferuiv)(entry.fbo, GL_COLOR, 0, v);
        break;
    }
    case FormatKind::Sint: {
        GLint v[4];
        for (int i = 0; i < 4; ++i) v[i] = static_cast<GLint>(rgba[i]);
        ZGL(copies, glClearNamedFramebufferiv)(entry.fbo, GL_COLOR, 0, v);
        break;
    }
    default: ZGL(copies, glClearNamedFramebufferfv)(entry.fbo, GL_COLOR, 0, rgba);
    }
    return true;
}

void Device::ClearRenderTargetView(ID3D10RenderTargetView *target, const FLOAT rgba[4]) {
    countD3dCall();
    if (!target || !rgba || predicatedAway()) return;
    auto *view = static_cast<RenderTargetView *>(target);
    const Attachment &a = view->attachment;
    if (!a.texture) return;
    if (clearThroughFramebuffer(*view, rgba)) return;
    const ClearRegion r = clearRegion(a);
    switch (a.format->kind) {
    case FormatKind::Uint: {
        GLuint v[4];
        for (int i = 0; i < 4; ++i) v[i] = rgba[i] > 0.0f ? static_cast<GLuint>(rgba[i]) : 0u;
        ZGL(copies, glClearTexSubImage)
        (a.texture, a.level, 0, r.y, r.z, a.width, r.height, r.depth, GL_RGBA_INTEGER, GL_UNSIGNED_INT, v);
        break;
    }
    case FormatKind::Sint: {
        GLint v[4];
        for (int i = 0; i < 4; ++i) v[i] = static_cast<GLint>(rgba[i]);
        ZGL(copies, glClearTexSubImage)
        (a.texture, a.level, 0, r.y, r.z, a.width, r.height, r.depth, GL_RGBA_INTEGER, GL_INT, v);
        break;
    }
    default: {
        // The texture stores encoded values; Direct3D's clear colour is linear.
        float v[4] = {rgba[0], rgba[1], rgba[2], rgba[3]};
        if (a.format->srgb)
            for (int i = 0; i < 3; ++i) v[i] = srgbEncode(v[i]);
        ZGL(copies, glClearTexSubImage)
        (a.texture, a.level, 0, r.y, r.z, a.width, r.height, r.depth, GL_RGBA, GL_FLOAT, v);
    }
    }
}

void Device::ClearDepthStencilView(ID3D10DepthStencilView *target, UINT flags, FLOAT depth, UINT8 stencil) {
    countD3dCall();
    if (!target || predicatedAway()) return;
    const Attachment &a = static_cast<DepthStencilView *>(target)->attachment;
    if (!a.texture) return;
    const bool hasStencil = a.format->kind == FormatKind::DepthStencil;
    const bool clearDepth = flags & D3D10_CLEAR_DEPTH, clearStencil = hasStencil && (flags & D3D10_CLEAR_STENCIL);
    if (!clearDepth && !clearStencil) return;
    depth = std::clamp(depth, 0.0f, 1.0f);
    const ClearRegion r = clearRegion(a);
    // Depth is stored as the nearest step of a normalised format (D16: 0.5 is 0x8000); the
    // driver would truncate a float, so the value is given in the texture's own integers.
    if (!hasStencil) {
        if (a.format->type == GL_UNSIGNED_SHORT) {
            const GLushort v = static_cast<GLushort>(std::lround(depth * 65535.0f));
            ZGL(copies, glClearTexSubImage)
            (a.texture, a.level, 0, r.y, r.z, a.width, r.height, r.depth, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, &v);
            return;
        }
        ZGL(copies, glClearTexSubImage)
        (a.texture, a.level, 0, r.y, r.z, a.width, r.height, r.depth, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
        return;
    }
    if (clearDepth && clearStencil && a.format->type == GL_UNSIGNED_INT_24_8) {
        const GLuint v = (static_cast<GLuint>(std::lround(depth * 16777215.0)) << 8) | stencil;
        ZGL(copies, glClearTexSubImage)
        (a.texture, a.level, 0, r.y, r.z, a.width, r.height, r.depth, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, &v);
        return;
    }
    if (clearDepth && clearStencil) {
        struct {
            float d;
            uint32_t s;
        } value{depth, stencil};
        ZGL(copies, glClearTexSubImage)
        (a.texture, a.level, 0, r.y, r.z, a.width, r.height, r.depth, GL_DEPTH_STENCIL,
         GL_FLOAT_32_UNSIGNED_INT_24_8_REV, &value);
        return;
    }
    // Only one of the two planes of a packed format: clear through a framebuffer, with the
    // write masks and scissor the clear needs (the cache restores what the next draw wants).
    GLuint fbo = scratchFramebuffer(0, a, true);
    setScissorTest(false);
    allowRasterizing();
    if (clearDepth) {
        update(gl.depthWrite, true, [&] { ZGL(state, glDepthMask)(GL_TRUE); });
        ZGL(copies, glClearNamedFramebufferfv)(fbo, GL_DEPTH, 0, &depth);
    } else {
        update(gl.front.writeMask, 0xffffffffu, [&] { ZGL(state, glStencilMaskSeparate)(GL_FRONT, 0xffffffffu); });
        const GLint value = stencil;
        ZGL(copies, glClearNamedFramebufferiv)(fbo, GL_STENCIL, 0, &value);
    }
}

}  // namespace zd::d3d10::gl
