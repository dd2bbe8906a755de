// Direct3D 10 constant packing next to std140. Direct3D packs into 16-byte registers: a scalar or
// vector goes at the next free byte unless it would straddle a register, and an array, a matrix
// or a struct starts a register; an array's elements each start one, but the space after the last
// element (and after a matrix's last row or a struct's last member) is free for what follows.
// std140 aligns vectors of three or four and everything aggregate to 16 and pads arrays, matrices
// and structs to whole registers. The two agree on the inner layout of every array and matrix
// (elements and major vectors 16 bytes apart), so they differ only in where things start.
#include "ConstantLayout.h"

#include <algorithm>

namespace zd::d3d10 {
namespace {

using spirv_cross::SPIRType;

uint32_t roundUp(uint32_t n, uint32_t a) { return (n + a - 1) / a * a; }

struct Walker {
    spirv_cross::CompilerGLSL &c;
    std::vector<ConstantRun> &runs;
    std::string &errors;

    // A piece of the block at the same bytes in both layouts: merged into the previous run when
    // the distance between the layouts is the same (the bytes in between belong to neither).
    void leaf(uint32_t d3d, uint32_t gl, uint32_t size) {
        if (!runs.empty()) {
            ConstantRun &last = runs.back();
            if (int64_t(last.d3dOffset) - last.glOffset == int64_t(d3d) - gl && d3d >= last.d3dOffset + last.size) {
                last.size = d3d + size - last.d3dOffset;
                return;
            }
        }
        runs.push_back({d3d, gl, size});
    }

    static bool isScalarKind(const SPIRType &t) {
        return t.basetype == SPIRType::Float || t.basetype == SPIRType::Int || t.basetype == SPIRType::UInt ||
               t.basetype == SPIRType::Boolean;
    }

    // Sizes of a type that is not an array: Direct3D's unpadded size, std140's padded size and
    // alignment. `rowMajor` applies to matrices.
    bool measure(const SPIRType &t, bool rowMajor, uint32_t &d3dSize, uint32_t &glSize, uint32_t &glAlign) {
        if (t.basetype == SPIRType::Struct) {
            uint32_t d = 0, g = 0;
            std::vector<ConstantRun> ignored;
            Walker inner{c, ignored, errors};
            if (!inner.layOutStruct(t.self, 0, 0, d, g, false)) return false;
            d3dSize = d;
            glAlign = 16;
            glSize = roundUp(g, 16);
            return true;
        }
        if (!isScalarKind(t) || t.width != 32) {
            errors += "error: a constant buffer cannot hold a variable of this type\n";
            return false;
        }
        if (t.columns > 1) {
            const uint32_t majors = rowMajor ? t.vecsize : t.columns, comps = rowMajor ? t.columns : t.vecsize;
            d3dSize = (majors - 1) * 16 + comps * 4;
            glSize = majors * 16;
            glAlign = 16;
            return true;
        }
        d3dSize = glSize = 4 * t.vecsize;
        glAlign = t.vecsize == 1 ? 4 : t.vecsize == 2 ? 8 : 16;
        return true;
    }

    // Emits the leaves of a value of type `t` at `d3d` / `gl`; for arrays, sets std140 strides.
    bool emit(uint32_t typeId, bool rowMajor, uint32_t d3d, uint32_t gl, bool record) {
        const SPIRType &t = c.get_type(typeId);
        if (!t.array.empty()) {
            const uint32_t count = t.array.back();
            if (!t.array_size_literal.back() || count == 0) {
                errors += "error: a constant buffer array needs a constant size\n";
                return false;
            }
            uint32_t ed = 0, eg = 0, ea = 0;
            if (!measureAny(t.parent_type, rowMajor, ed, eg, ea)) return false;
            const uint32_t stride = roundUp(std::max(eg, ea), 16);
            c.set_decoration(typeId, spv::DecorationArrayStride, stride);
            for (uint32_t i = 0; i < count; ++i)
                if (!emit(t.parent_type, rowMajor, d3d + i * roundUp(ed, 16), gl + i * stride, record)) return false;
            return true;
        }
        if (t.basetype == SPIRType::Struct) {
            uint32_t d = 0, g = 0;
            return layOutStruct(typeId, d3d, gl, d, g, record);
        }
        uint32_t ds = 0, gs = 0, ga = 0;
        if (!measure(t, rowMajor, ds, gs, ga)) return false;
        if (!record) return true;
        if (t.columns > 1) {
            const uint32_t majors = rowMajor ? t.vecsize : t.columns, comps = rowMajor ? t.columns : t.vecsize;
            for (uint32_t m = 0; m < majors; ++m) leaf(d3d + 16 * m, gl + 16 * m, comps * 4);
        } else {
            leaf(d3d, gl, ds);
        }
        return true;
    }

    // Sizes of any type, arrays included: Direct3D unpadded, std140 padded.
    bool measureAny(uint32_t typeId, bool rowMajor, uint32_t &d3dSize, uint32_t &glSize, uint32_t &glAlign) {
        const SPIRType &t = c.get_type(typeId);
        if (t.array.empty()) return measure(t, rowMajor, d3dSize, glSize, glAlign);
        const uint32_t count = t.array.back();
        if (!t.array_size_literal.back() || count == 0) {
            errors += "error: a constant buffer array needs a constant size\n";
            return false;
        }
        uint32_t ed = 0, eg = 0, ea = 0;
        if (!measureAny(t.parent_type, rowMajor, ed, eg, ea)) return false;
        const uint32_t stride = roundUp(std::max(eg, ea), 16);
        d3dSize = (count - 1) * roundUp(ed, 16) + ed;
        glSize = count * stride;
        glAlign = 16;
        return true;
    }

    // Members of a struct placed from `d3dBase` / `glBase`; sets their std140 offsets. Returns the
    // end of the last member in each layout, relative to the bases.
    bool layOutStruct(uint32_t typeId, uint32_t d3dBase, uint32_t glBase, uint32_t &d3dEnd, uint32_t &glEnd,
                      bool record, std::vector<ReflectedVariable> *variables = nullptr) {
        const SPIRType &t = c.get_type(typeId);
        uint32_t d = 0, g = 0;
        for (uint32_t i = 0; i < t.member_types.size(); ++i) {
            const uint32_t member = t.member_types[i];
            const SPIRType &mt = c.get_type(member);
            const bool rowMajor = c.has_member_decoration(typeId, i, spv::DecorationRowMajor);
            uint32_t ds = 0, gs = 0, ga = 0;
            if (!measureAny(member, rowMajor, ds, gs, ga)) return false;
            const bool startsRegister = !mt.array.empty() || mt.columns > 1 || mt.basetype == SPIRType::Struct;
            if (startsRegister || (d % 16) + ds > 16) d = roundUp(d, 16);
            g = roundUp(g, ga);
            c.set_member_decoration(typeId, i, spv::DecorationOffset, g);
            if (mt.columns > 1) c.set_member_decoration(typeId, i, spv::DecorationMatrixStride, 16);
            if (!emit(member, rowMajor, d3dBase + d, glBase + g, record)) return false;
            if (variables) variables->push_back({c.get_member_name(typeId, i), d, ds});
            d += ds;
            g += gs;
        }
        d3dEnd = d;
        glEnd = g;
        return true;
    }
};

}  // namespace

bool layOutConstantBlock(spirv_cross::CompilerGLSL &c, uint32_t typeId, BlockLayout &out, std::string &errors) {
    Walker w{c, out.runs, errors};
    uint32_t d = 0, g = 0;
    if (!w.layOutStruct(typeId, 0, 0, d, g, true, &out.variables)) return false;
    out.d3dSize = d;
    out.glSize = std::max<uint32_t>(16, roundUp(g, 16));
    return true;
}

}  // namespace zd::d3d10
