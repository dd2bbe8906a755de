// Stream output over GL's transform feedback. A declaration becomes extra outputs of the stage's
// GLSL, each with its buffer and byte offset (xfb_buffer, xfb_offset, xfb_stride), assigned from
// the stage's own outputs wherever those are complete; the device binds the targets at the bytes
// each one has filled so far, and reads how many primitives GL wrote after each draw, so that an
// offset of -1 goes on where the last stream stopped and DrawAuto knows what is there.
#include "StreamOutput.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "Device.h"
#include "HlslCompiler.h"

namespace zd::d3d10::gl {
namespace {

std::string format(const char *f, ...) __attribute__((format(printf, 1, 2)));
std::string format(const char *f, ...) {
    // A message longer than 255 characters is cut there and still terminated, so a long semantic
    // name only shortens the text.
    char text[256];
    va_list args;
    va_start(args, f);
    std::vsnprintf(text, sizeof text, f, args);
    va_end(args);
    return text;
}

// The output of `shader` that carries semantic `name` `index`, or null; SV_Position is the
// built-in position, four floats.
const Signature *outputNamed(const CompiledShader &shader, const std::string &name, uint32_t index,
                             Signature &position) {
    // The result may point into the caller's `position`, so that object has to live as long as the
    // pointer is used.
    if (strcasecmp(name.c_str(), "SV_POSITION") == 0 && index == 0) {
        // The name is stored in capitals whatever case was asked for, because outputVariable
        // compares it exactly. The last value, 3, is a component type that glslType turns into
        // float.
        position = Signature{"SV_POSITION", 0, 0, 1, 4, 3};
        return &position;
    }
    // An output may span several semantic indices: one with semanticIndex 2 and locationCount 3
    // answers to 2, 3 and 4. Names match without regard to case.
    for (const Signature &o : shader.outputs)
        if (strcasecmp(o.semanticName.c_str(), name.c_str()) == 0 && o.semanticIndex <= index &&
            index < o.semanticIndex + o.locationCount)
            return &o;
    return nullptr;
}

// The GLSL expression of output `o`'s element `index` of its semantic: the variable the stage
// declares at its location ("layout(location = 2) out vec2 s_uv;"), or gl_Position.
std::string outputVariable(const std::string &glsl, const Signature &o, uint32_t index) {
    if (o.semanticName == "SV_POSITION") return "gl_Position";
    // The closing parenthesis belongs to the key: without it, location 1 would also match location
    // 12.
    const std::string key = "layout(location = " + std::to_string(o.location) + ")";
    for (size_t at = glsl.find(key); at != std::string::npos; at = glsl.find(key, at + 1)) {
        const size_t end = glsl.find(';', at), line = glsl.find('\n', at);
        // The declaration has to end on the line it starts on. On a last line without a newline
        // `line` is npos, the largest value, so the test still passes.
        if (end == std::string::npos || end > line) continue;
        const std::string declaration = glsl.substr(at, end - at);
        // A stage's inputs are numbered from location 0 as well, so the same key can find an input
        // first; only a declaration with " out " counts.
        if (declaration.find(" out ") == std::string::npos) continue;
        // For "out vec4 v[3]" the name ends at the bracket and starts after the space before it,
        // giving "v". With semanticIndex 2 and locationCount 3, index 4 then becomes "v[2]".
        size_t nameEnd = declaration.size();
        if (declaration.back() == ']') nameEnd = declaration.rfind('[');
        const size_t nameStart = declaration.rfind(' ', nameEnd) + 1;
        std::string name = declaration.substr(nameStart, nameEnd - nameStart);
        if (o.locationCount > 1) name += "[" + std::to_string(index - o.semanticIndex) + "]";
        return name;
    }
    return std::string();
}

// Type 1 is unsigned, 2 is signed and anything else is float, so (1, 3) gives "uvec3" and (2, 1)
// gives "int".
std::string glslType(uint32_t componentType, uint32_t count) {
    const char *scalar = componentType == 1 ? "uint" : componentType == 2 ? "int" : "float";
    if (count == 1) return scalar;
    const char *prefix = componentType == 1 ? "u" : componentType == 2 ? "i" : "";
    return prefix + std::string("vec") + std::to_string(count);
}

}  // namespace

// Elements and slotMask bits go into `out` as the entries are read, and strides only at the end.
// After a refusal `out` may hold the entries before the bad one, so it is meaningful only when the
// returned text is empty.
std::string readDeclaration(const CompiledShader &shader, const D3D10_SO_DECLARATION_ENTRY *entries, UINT count,
                            UINT stride, int glComponents, StreamOutput &out) {
    if (count > 0 && !entries) return format("no declaration for NumEntries %u", count);
    if (count > D3D10_SO_SINGLE_BUFFER_COMPONENT_LIMIT) return format("NumEntries %u is above 64", count);
    // Several buffers when any entry names a slot other than 0: then each buffer holds one element.
    bool several = false;
    // This is settled before the entries are read, since a later entry can change the rule for
    // earlier ones: with slots 0, 0, 1 it is entry 1 that gets refused.
    for (UINT i = 0; i < count; ++i) several = several || entries[i].OutputSlot != 0;
    // The bytes laid out so far in each slot, which is also the offset of the slot's next element.
    uint32_t bytes[D3D10_SO_BUFFER_SLOT_COUNT] = {};
    for (UINT i = 0; i < count; ++i) {
        const D3D10_SO_DECLARATION_ENTRY &e = entries[i];
        // This check comes before any use of bytes[e.OutputSlot], which has room for four slots
        // only.
        if (e.OutputSlot >= D3D10_SO_BUFFER_SLOT_COUNT)
            return format("entry %u: OutputSlot %u is above 3", i, unsigned(e.OutputSlot));
        // Since a count is at least 1, each accepted entry makes its slot's byte count non-zero,
        // and the test for a second element relies on that.
        if (e.ComponentCount < 1 || e.ComponentCount > 4)
            return format("entry %u: ComponentCount %u is not 1 to 4", i, unsigned(e.ComponentCount));
        if (several && bytes[e.OutputSlot])
            return format("entry %u: buffer %u gets a second element (with several buffers each holds one)", i,
                          unsigned(e.OutputSlot));
        // An entry without a name is a gap: it adds no element but still moves the offset on
        // below.
        if (e.SemanticName) {
            if (e.StartComponent + e.ComponentCount > 4)
                return format("entry %u: StartComponent %u and ComponentCount %u pass the fourth component", i,
                              unsigned(e.StartComponent), unsigned(e.ComponentCount));
            Signature position;
            const Signature *o = outputNamed(shader, e.SemanticName, e.SemanticIndex, position);
            if (!o) return format("entry %u: the stage writes no output %s%u", i, e.SemanticName, e.SemanticIndex);
            // The components must exist in the output itself, not just in a four-part register:
            // StartComponent 1 with ComponentCount 2 needs three components, so a two-component
            // output is refused.
            if (e.StartComponent + e.ComponentCount > o->componentCount)
                return format("entry %u: %s%u has %u components, not %u", i, e.SemanticName, e.SemanticIndex,
                              o->componentCount, unsigned(e.StartComponent + e.ComponentCount));
            StreamElement element;
            element.semanticName = o->semanticName;
            element.semanticIndex = e.SemanticIndex;
            element.startComponent = e.StartComponent;
            element.componentCount = e.ComponentCount;
            element.slot = e.OutputSlot;
            element.offset = bytes[e.OutputSlot];
            out.elements.push_back(element);
            // Only real elements set a bit. A declaration made of gaps alone leaves the mask at
            // zero, and beginStreamOut then streams nothing.
            out.slotMask |= 1u << e.OutputSlot;
        } else if (several) {
            return format("entry %u: a gap, where each of several buffers holds one element", i);
        }
        // In a single buffer, entries of 4 components, a gap of 2 and 2 more put the elements at
        // bytes 0 and 24 and end at 32, the smallest stride accepted.
        bytes[e.OutputSlot] += 4u * e.ComponentCount;
    }
    // With several buffers each stride is the size of the slot's one element, and the `stride`
    // argument is not looked at. Slots without an entry get 0.
    if (several) {
        for (int s = 0; s < D3D10_SO_BUFFER_SLOT_COUNT; ++s) out.strides[s] = bytes[s];
        return std::string();
    }
    if (count == 0) return std::string();
    // Gaps count towards this limit too, as they have moved bytes[0] like elements.
    if (bytes[0] / 4 > D3D10_SO_SINGLE_BUFFER_COMPONENT_LIMIT)
        return format("the entries write %u components, above 64", bytes[0] / 4);
    if (stride % 4 != 0) return format("OutputStreamStride %u is not a multiple of 4", stride);
    if (stride < bytes[0])
        return format("OutputStreamStride %u is below the %u bytes the entries write", stride, bytes[0]);
    if (stride > D3D10_SO_BUFFER_MAX_STRIDE_IN_BYTES) return format("OutputStreamStride %u is above 2048", stride);
    // GL's limit can be tighter than Direct3D's: with glComponents at 128 the largest stride
    // accepted is 512 bytes.
    if (stride > uint32_t(glComponents) * 4)
        return format("OutputStreamStride %u is above the %d bytes a vertex GL's transform feedback writes", stride,
                      glComponents * 4);
    out.strides[0] = stride;
    return std::string();
}

bool addStreamOutputs(const CompiledShader &shader, const StreamOutput &so, std::string &glsl) {
    if (so.elements.empty()) return true;
    // Both texts are gathered in full before `glsl` is handed on for change, so a missing output
    // returns false with the code untouched.
    std::string declarations, copies;
    for (int s = 0; s < D3D10_SO_BUFFER_SLOT_COUNT; ++s)
        if (so.slotMask & (1u << s))
            declarations += "layout(xfb_buffer = " + std::to_string(s) +
                            ", xfb_stride = " + std::to_string(so.strides[s]) + ") out;\n";
    for (size_t i = 0; i < so.elements.size(); ++i) {
        const StreamElement &e = so.elements[i];
        Signature position;
        // The outputs are searched again because `shader` need not be the one the declaration was
        // checked against: streamVertexProgram passes whichever vertex stage is in use.
        const Signature *o = outputNamed(shader, e.semanticName, e.semanticIndex, position);
        const std::string source = o ? outputVariable(glsl, *o, e.semanticIndex) : std::string();
        if (source.empty()) return false;
        std::string swizzle;
        // An element from component 1 with two components reads ".yz"; a one-component output is
        // copied whole.
        if (o->componentCount > 1) swizzle = "." + std::string("xyzw").substr(e.startComponent, e.componentCount);
        // Numbering by element keeps the names distinct even when two elements take parts of the
        // same output.
        const std::string name = "zd_so_" + std::to_string(i);
        declarations += "layout(xfb_buffer = " + std::to_string(e.slot) + ", xfb_offset = " + std::to_string(e.offset) +
                        ") out " + glslType(o->componentType, e.componentCount) + " " + name + ";\n";
        copies += name + " = " + source + swizzle + "; ";
    }
    return addToEachVertex(glsl, shader.stage, declarations, copies);
}

GLenum emittedPrimitive(const std::string &glsl) {
    // The primitive is looked for between max_vertices and the layout's closing ") out;" on the
    // same line, so its name has to come after max_vertices. Strips map to plain triangles or
    // lines because transform feedback records separate primitives.
    for (size_t at = glsl.find("max_vertices"); at != std::string::npos; at = glsl.find("max_vertices", at + 1)) {
        const size_t end = glsl.find(") out;", at);
        if (end == std::string::npos || glsl.find('\n', at) < end) continue;
        const std::string layout = glsl.substr(at, end - at);
        if (layout.find("triangle_strip") != std::string::npos) return GL_TRIANGLES;
        if (layout.find("line_strip") != std::string::npos) return GL_LINES;
        if (layout.find("points") != std::string::npos) return GL_POINTS;
    }
    return kNoDrawMode;
}

// ---- The device's side ----

void Device::SOSetTargets(UINT count, ID3D10Buffer *const *buffers, const UINT *offsets) {
    countD3dCall();
    // Too many buffers leaves all the targets as they were, while a bad buffer or offset below
    // empties just its own slot.
    if (count > D3D10_SO_BUFFER_SLOT_COUNT) {
        static_cast<void>(refuse("SOSetTargets", "NumBuffers %u is above 4", count));
        return;
    }
    // The slots past NumBuffers are emptied.
    for (UINT i = 0; i < D3D10_SO_BUFFER_SLOT_COUNT; ++i) {
        StreamTarget &t = streamTargets_[i];
        ID3D10Buffer *b = i < count && buffers ? buffers[i] : nullptr;
        const UINT offset = i < count && offsets ? offsets[i] : 0;
        auto *buffer = static_cast<Buffer *>(b);
        if (buffer && !(buffer->desc.BindFlags & D3D10_BIND_STREAM_OUTPUT)) {
            static_cast<void>(refuse("SOSetTargets", "buffer %u was not made with D3D10_BIND_STREAM_OUTPUT", i));
            buffer = nullptr;
        }
        // The value for -1 is not a multiple of 4, so it has to be let through by name.
        if (buffer && offset != 0xffffffffu && offset % 4 != 0) {
            static_cast<void>(refuse("SOSetTargets", "offset %u of buffer %u is not a multiple of 4", offset, i));
            buffer = nullptr;
        }
        t.buffer.share(buffer);
        // The offset is kept as given, 0xffffffff included, and SOGetTargets hands it back in that
        // form.
        t.offset = buffer ? offset : 0;
        // An offset starts the buffer's stream there; -1 goes on where the last one stopped.
        if (buffer && offset != 0xffffffffu) buffer->streamFilled = offset;
    }
    // What the stream output writes is read by no input at the same time: Direct3D unbinds it
    // from the input assembler.
    for (VertexStream &s : streams_)
        if (streamingInto(s.buffer.get())) s.buffer.reset();
    // The inputs are compared once all four slots are set, since streamingInto looks at the new
    // targets.
    if (streamingInto(indexBuffer_.get())) indexBuffer_.reset();
}

bool Device::streamingInto(const ID3D10Buffer *buffer) const {
    // The null test matters: an empty target would otherwise equal an empty input.
    for (const StreamTarget &t : streamTargets_)
        if (buffer && t.buffer.get() == buffer) return true;
    return false;
}

void Device::SOGetTargets(UINT count, ID3D10Buffer **buffers, UINT *offsets) {
    countD3dCall();
    for (UINT i = 0; i < count; ++i) {
        const StreamTarget *t = i < D3D10_SO_BUFFER_SLOT_COUNT ? &streamTargets_[i] : nullptr;
        if (buffers) {
            buffers[i] = t ? t->buffer.get() : nullptr;
            // The caller receives a reference of its own and has to release it.
            if (buffers[i]) buffers[i]->AddRef();
        }
        if (offsets) offsets[i] = t ? t->offset : 0;
    }
}

bool Device::streamTargetsBound() const {
    for (const StreamTarget &t : streamTargets_)
        if (t.buffer) return true;
    return false;
}

GLuint Device::streamVertexProgram(Program &vs, StreamOutput &so) {
    // Variants are kept per vertex program id, so each pairing with this declaration is built
    // once.
    for (const StreamOutput::VertexVariant &v : so.vertexVariants)
        if (v.vertexProgram == vs.id) return v.name;
    StreamOutput::VertexVariant v;
    v.vertexProgram = vs.id;
    std::string glsl = vs.shader.glsl;
    if (addStreamOutputs(vs.shader, so, glsl)) v.name = linkStageProgram(vs, glsl, "Draw");
    else static_cast<void>(refuse("Draw", "the vertex stage lacks an output the stream-output declaration names"));
    // A failed variant is stored as well, so the next draw with this program finds it and neither
    // links nor reports again.
    so.vertexVariants.push_back(v);
    return v.name;
}

bool Device::beginStreamOut() {
    const StreamOutput *so = activeStream_;
    // False means that transform feedback was not begun; endStreamOut is meant only for a draw
    // where this returned true.
    if (!so || !so->slotMask) return false;
    // GL begins with every buffer the program writes bound; a declaration's buffer left unbound
    // streams nothing in this draw.
    for (int s = 0; s < D3D10_SO_BUFFER_SLOT_COUNT; ++s)
        if ((so->slotMask & (1u << s)) && !streamTargets_[s].buffer) return false;
    for (int s = 0; s < D3D10_SO_BUFFER_SLOT_COUNT; ++s) {
        if (!(so->slotMask & (1u << s))) continue;
        auto *buffer = static_cast<Buffer *>(streamTargets_[s].buffer.get());
        // GL takes feedback ranges in multiples of 4 bytes, so a width of 1022 counts as 1020.
        const UINT width = buffer->desc.ByteWidth & ~3u;
        // A full buffer takes a range of no room, which GL has no binding for: nothing fits,
        // so nothing is written (the statistics still count what was needed).
        if (buffer->streamFilled >= width) return false;
        // The range runs from the filled bytes to the end: 1024 bytes with 96 filled bind 928
        // bytes from byte 96.
        const FeedbackBinding want = {int64_t(buffer->id), int64_t(buffer->streamFilled),
                                      int64_t(width - buffer->streamFilled)};
        update(gl.feedbackBuffers[s], want, [&] {
            ZGL(binds, glBindBufferRange)
            (GL_TRANSFORM_FEEDBACK_BUFFER, GLuint(s), buffer->name, GLintptr(want[1]), GLsizeiptr(want[2]));
        });
    }
    GLenum primitive = so->primitive;
    // With passThrough the draw's own topology decides, and strips and adjacency forms come down
    // to the separate lines or triangles that feedback records.
    if (so->passThrough) {
        switch (drawMode_) {
        case GL_POINTS: primitive = GL_POINTS; break;
        case GL_LINES:
        case GL_LINE_STRIP:
        case GL_LINES_ADJACENCY:
        case GL_LINE_STRIP_ADJACENCY: primitive = GL_LINES; break;
        default: primitive = GL_TRIANGLES; break;
        }
    }
    if (primitive == kNoDrawMode) return false;
    // Kept for endStreamOut, which needs it to turn primitives into vertices.
    streamPrimitive_ = primitive;
    beginStreamCount();
    ZGL(draws, glBeginTransformFeedback)(primitive);
    return true;
}

void Device::endStreamOut() {
    // Feedback ends before the count is read, the reverse of the order in beginStreamOut, so the
    // count encloses the whole capture.
    ZGL(draws, glEndTransformFeedback)();
    const uint64_t primitives = endStreamCount();
    const uint64_t vertices = primitives * (streamPrimitive_ == GL_TRIANGLES ? 3
                                            : streamPrimitive_ == GL_LINES   ? 2
                                                                             : 1);
    // The declaration and targets must still be those beginStreamOut saw; neither is tested for
    // null again here.
    const StreamOutput *so = activeStream_;
    for (int s = 0; s < D3D10_SO_BUFFER_SLOT_COUNT; ++s) {
        if (!(so->slotMask & (1u << s))) continue;
        auto *buffer = static_cast<Buffer *>(streamTargets_[s].buffer.get());
        // Nine triangles are 27 vertices; at stride 32 they add 864 bytes, taking a buffer from 96
        // to 960. The sum is 64 bits wide, so it cannot wrap before it is capped at ByteWidth.
        const uint64_t filled = buffer->streamFilled + vertices * so->strides[s];
        buffer->streamFilled = UINT(filled < buffer->desc.ByteWidth ? filled : buffer->desc.ByteWidth);
    }
}

void Device::DrawAuto() {
    countD3dCall();
    // What the stream wrote into the buffer at input slot 0, from the slot's offset, in vertices
    // of the slot's stride.
    const VertexStream &s = streams_[0];
    auto *buffer = static_cast<Buffer *>(s.buffer.get());
    // Stopping when the filled bytes do not pass the offset also keeps the unsigned subtraction
    // below from wrapping.
    if (!buffer || s.stride == 0 || buffer->streamFilled <= s.offset) return;
    // The division drops an incomplete last vertex: 100 bytes at stride 32 draw 3.
    drawArrays((buffer->streamFilled - s.offset) / s.stride, 0, 1, 0);
}

}  // namespace zd::d3d10::gl
