// The byte form of compiled code and of input signatures: what ID3D10Blob holds between the
// compiler and the device. Little-endian, a magic number and a version first; every read is
// bounds-checked, so a blob the caller made up (or truncated) is rejected instead of trusted.
#include "shader_blob.h"

#include <cstring>

namespace zd::d3d10 {
namespace {

constexpr uint32_t kShaderMagic = 0x48534458;     // "XDSH" read as little-endian bytes
constexpr uint32_t kSignatureMagic = 0x53494458;  // "XDIS"
// Shared by both blob kinds, and the parsers accept no other value. Any change to the fields or
// their order, writeSignatures included, needs a new number, or old blobs would be read with the
// wrong layout.
constexpr uint32_t kFormatVersion = 3;

class Writer {
public:
    void u32(uint32_t v) {
        // Shifting instead of copying memory makes the bytes the same on any host: 0x01020304 is
        // stored as 04 03 02 01.
        for (int i = 0; i < 4; ++i) bytes.push_back(uint8_t(v >> (8 * i)));
    }
    void i32(int32_t v) { u32(uint32_t(v)); }
    // The length goes first and no terminator follows, so an empty string takes four bytes and
    // embedded zero bytes survive.
    void str(const std::string &s) {
        u32(uint32_t(s.size()));
        bytes.insert(bytes.end(), s.begin(), s.end());
    }
    std::vector<uint8_t> bytes;
};

// Reads fail sticky: once one read runs past the end every later one fails too, and the parse
// functions check `ok` once at the end instead of after every field.
class Reader {
public:
    // Null data counts as a failed read whatever `size` says, so the parse functions need no null
    // check of their own.
    Reader(const void *data, size_t size) : p(static_cast<const uint8_t *>(data)), left(data ? size : 0) {
        ok = data != nullptr;
    }
    uint32_t u32() {
        if (left < 4) return fail();
        uint32_t v = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
        p += 4;
        left -= 4;
        return v;
    }
    int32_t i32() { return int32_t(u32()); }
    std::string str() {
        uint32_t n = u32();
        // After a failed length read `n` is 0 and would pass the size test, hence the check of
        // `ok`. Comparing `n` with `left` avoids forming a pointer past the end.
        if (!ok || n > left) {
            fail();
            return std::string();
        }
        std::string s(reinterpret_cast<const char *>(p), n);
        p += n;
        left -= n;
        return s;
    }
    // An element count, refused when even the smallest elements could not fit in what is left:
    // a corrupt count must not turn into a huge allocation.
    uint32_t count(size_t minElementBytes) {
        uint32_t n = u32();
        // Dividing avoids the overflow that n * minElementBytes could cause. With 100 bytes left
        // and 16-byte elements, 100 / 16 = 6, so a count of 7 is refused. The caller then gets 0,
        // resizes to nothing and skips its loop.
        if (ok && size_t(n) > left / minElementBytes) fail();
        return ok ? n : 0;
    }
    // `left` is also 0 after a failure, so `ok` has to be tested with it. Leftover bytes make this
    // false as well.
    bool atEnd() const { return ok && left == 0; }
    bool ok = true;

private:
    uint32_t fail() {
        ok = false;
        // Emptying the reader is what makes failure sticky: every later u32() finds fewer than
        // four bytes and returns 0.
        left = 0;
        return 0;
    }
    const uint8_t *p;
    size_t left;
};

void writeSignatures(Writer &w, const std::vector<Signature> &list) {
    w.u32(uint32_t(list.size()));
    for (const Signature &s : list) {
        w.str(s.semanticName);
        w.u32(s.semanticIndex);
        w.u32(s.location);
        w.u32(s.componentCount);
        w.u32(s.componentType);
        w.u32(s.locationCount);
        w.u32(s.linearCopy);
        w.u32(s.noPerspective);
    }
}

void readSignatures(Reader &r, std::vector<Signature> &list) {
    // 32 is the smallest signature: the name's length word plus seven numbers, 8 * 4 bytes. A
    // field added to writeSignatures must be added here in the same place, and this minimum
    // raised.
    uint32_t n = r.count(32);
    list.resize(n);
    for (Signature &s : list) {
        s.semanticName = r.str();
        s.semanticIndex = r.u32();
        s.location = r.u32();
        s.componentCount = r.u32();
        s.componentType = r.u32();
        s.locationCount = r.u32();
        s.linearCopy = r.u32();
        s.noPerspective = r.u32();
    }
}

}  // namespace

// The order of these writes is the format: nothing in the blob marks a field, so
// parseCompiledShader has to read in exactly this order. Each list is preceded by its count,
// nested ones included.
std::vector<uint8_t> serializeCompiledShader(const CompiledShader &shader) {
    Writer w;
    w.u32(kShaderMagic);
    w.u32(kFormatVersion);
    w.u32(uint32_t(shader.stage));
    w.str(shader.glsl);
    w.u32(uint32_t(shader.spirv.size()));
    for (uint32_t word : shader.spirv) w.u32(word);
    w.u32(uint32_t(shader.textures.size()));
    for (const CombinedTexture &t : shader.textures) {
        w.str(t.uniformName);
        w.u32(t.textureSlot);
        // Signed, so a negative slot survives the trip: -1 is stored as 0xFFFFFFFF and i32() turns
        // it back.
        w.i32(t.samplerSlot);
        w.u32(t.unit);
    }
    w.u32(uint32_t(shader.constantBlocks.size()));
    for (const ConstantBlock &b : shader.constantBlocks) {
        w.u32(b.slot);
        w.str(b.uniformName);
        w.u32(b.glSize);
        w.u32(uint32_t(b.runs.size()));
        for (const ConstantRun &run : b.runs) {
            w.u32(run.d3dOffset);
            w.u32(run.glOffset);
            w.u32(run.size);
        }
    }
    writeSignatures(w, shader.inputs);
    writeSignatures(w, shader.outputs);
    w.u32(uint32_t(shader.constantBuffers.size()));
    for (const ReflectedConstantBuffer &cb : shader.constantBuffers) {
        w.str(cb.name);
        w.u32(cb.size);
        w.u32(cb.slot);
        w.u32(uint32_t(cb.variables.size()));
        for (const ReflectedVariable &v : cb.variables) {
            w.str(v.name);
            w.u32(v.startOffset);
            w.u32(v.size);
        }
    }
    w.u32(uint32_t(shader.resources.size()));
    for (const ReflectedResource &res : shader.resources) {
        w.str(res.name);
        w.u32(res.type);
        w.u32(res.bindPoint);
        w.u32(res.bindCount);
        w.u32(res.dimension);
    }
    // A member of a local is not moved implicitly on return; without std::move the whole buffer
    // would be copied.
    return std::move(w.bytes);
}

// Fills a local shader and moves it to `out` after the last check, so `out` keeps its old value
// whenever this returns false.
bool parseCompiledShader(const void *data, size_t size, CompiledShader &out) {
    Reader r(data, size);
    if (r.u32() != kShaderMagic || r.u32() != kFormatVersion || !r.ok) return false;
    CompiledShader s;
    uint32_t stage = r.u32();
    // Checked before the cast so that no number above Pixel becomes a ShaderStage. A failed read
    // gives 0 and gets past this test, but atEnd() refuses it later.
    if (stage > uint32_t(ShaderStage::Pixel)) return false;
    s.stage = ShaderStage(stage);
    s.glsl = r.str();
    s.spirv.resize(r.count(4));
    for (uint32_t &word : s.spirv) word = r.u32();
    // Each minimum passed to count() is four bytes per number plus four per string length or
    // nested count: here a name and three numbers, 16. Set too high, it would refuse valid blobs
    // with short names.
    s.textures.resize(r.count(16));
    for (CombinedTexture &t : s.textures) {
        t.uniformName = r.str();
        t.textureSlot = r.u32();
        t.samplerSlot = r.i32();
        t.unit = r.u32();
    }
    s.constantBlocks.resize(r.count(16));
    for (ConstantBlock &b : s.constantBlocks) {
        b.slot = r.u32();
        b.uniformName = r.str();
        b.glSize = r.u32();
        b.runs.resize(r.count(12));
        for (ConstantRun &run : b.runs) {
            run.d3dOffset = r.u32();
            run.glOffset = r.u32();
            run.size = r.u32();
        }
    }
    readSignatures(r, s.inputs);
    readSignatures(r, s.outputs);
    s.constantBuffers.resize(r.count(16));
    for (ReflectedConstantBuffer &cb : s.constantBuffers) {
        cb.name = r.str();
        cb.size = r.u32();
        cb.slot = r.u32();
        cb.variables.resize(r.count(12));
        for (ReflectedVariable &v : cb.variables) {
            v.name = r.str();
            v.startOffset = r.u32();
            v.size = r.u32();
        }
    }
    s.resources.resize(r.count(20));
    for (ReflectedResource &res : s.resources) {
        res.name = r.str();
        res.type = r.u32();
        res.bindPoint = r.u32();
        res.bindCount = r.u32();
        res.dimension = r.u32();
    }
    // The one check for all reads since the header: it refuses a blob cut short anywhere as well
    // as one with extra bytes at the end.
    if (!r.atEnd()) return false;
    out = std::move(s);
    return true;
}

// The signature list is laid out as inside a compiled shader, but the different magic number keeps
// parseInputSignature from accepting a whole shader blob, and the other way round.
std::vector<uint8_t> serializeInputSignature(const std::vector<Signature> &inputs) {
    Writer w;
    w.u32(kSignatureMagic);
    w.u32(kFormatVersion);
    writeSignatures(w, inputs);
    return std::move(w.bytes);
}

bool parseInputSignature(const void *data, size_t size, std::vector<Signature> &out) {
    Reader r(data, size);
    if (r.u32() != kSignatureMagic || r.u32() != kFormatVersion || !r.ok) return false;
    std::vector<Signature> list;
    readSignatures(r, list);
    if (!r.atEnd()) return false;
    // Reached after every check has passed, so a refused blob leaves the caller's list as it was.
    // An empty list is valid.
    out = std::move(list);
    return true;
}

}  // namespace zd::d3d10
