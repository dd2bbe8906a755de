// Direct3D 10 constant packing next to std140. Direct3D packs into 16-byte registers: a scalar or
// vector goes at the next free byte unless it would straddle a register, and an array, a matrix
// or a struct starts a register; an array's elements each start one, but the space after the last
// element (and after a matrix's last row or a struct's last member) is free for what follows.
// std140 aligns vectors of three or four and everything aggregate to 16 and pads arrays, matrices
// and structs to whole registers. The two agree on the inner layout of every array and matrix
// (elements and major vectors 16 bytes apart), so they differ only in where things start.
#include "ConstantLayout.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

namespace zd::d3d10 {
namespace {

using spirv_cross::SPIRType;

uint32_t roundUp(uint32_t n, uint32_t a) { return (n + a - 1) / a * a; }

// How a matrix lies in each layout: GLSL cannot give the members of one struct different
// layouts, so matrices inside structs are read column by column by GL whatever Direct3D stores,
// and the copy runs transpose those stored row by row.
struct Majors {
    bool d3dRows = false, glRows = false;
};

struct Walker {
    spirv_cross::CompilerGLSL &c;
    std::vector<ConstantRun> &runs;
    std::string &errors;
    // Whether Direct3D stores each struct member's matrix row by row, as the front end decorated
    // it before the walk changed the decorations GL reads (key: type id << 32 | member).
    std::unordered_map<uint64_t, bool> &storedRows;

    bool storedRowMajor(uint32_t typeId, uint32_t member) {
        const uint64_t key = uint64_t(typeId) << 32 | member;
        auto found = storedRows.find(key);
        if (found != storedRows.end()) return found->second;
        return storedRows[key] = c.has_member_decoration(typeId, member, spv::DecorationRowMajor);
    }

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
    // alignment. `majors` applies to matrices.
    bool measure(const SPIRType &t, Majors majors, uint32_t &d3dSize, uint32_t &glSize, uint32_t &glAlign) {
        if (t.basetype == SPIRType::Struct) {
            uint32_t d = 0, g = 0;
            std::vector<ConstantRun> ignored;
            Walker inner{c, ignored, errors, storedRows};
            if (!inner.layOutStruct(t.self, 0, 0, d, g, false, true)) return false;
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
            const uint32_t d3dVectors = majors.d3dRows ? t.vecsize : t.columns;
            const uint32_t d3dComps = majors.d3dRows ? t.columns : t.vecsize;
            d3dSize = (d3dVectors - 1) * 16 + d3dComps * 4;
            glSize = (majors.glRows ? t.vecsize : t.columns) * 16;
            glAlign = 16;
            return true;
        }
        d3dSize = glSize = 4 * t.vecsize;
        glAlign = t.vecsize == 1 ? 4 : t.vecsize == 2 ? 8 : 16;
        return true;
    }

    // The element count of an array type; a size that is not a constant (or zero) is refused.
    bool arrayCount(const SPIRType &t, uint32_t &count) {
        count = t.array.back();
        if (t.array_size_literal.back() && count != 0) return true;
        errors += "error: a constant buffer array needs a constant size\n";
        return false;
    }

    // Emits the leaves of a value of type `t` at `d3d` / `gl`; for arrays, sets std140 strides.
    bool emit(uint32_t typeId, Majors majors, uint32_t d3d, uint32_t gl, bool record) {
        const SPIRType &t = c.get_type(typeId);
        if (!t.array.empty()) {
            uint32_t count = 0;
            if (!arrayCount(t, count)) return false;
            uint32_t ed = 0, eg = 0, ea = 0;
            if (!measureAny(t.parent_type, majors, ed, eg, ea)) return false;
            const uint32_t stride = roundUp(std::max(eg, ea), 16);
            c.set_decoration(typeId, spv::DecorationArrayStride, stride);
            for (uint32_t i = 0; i < count; ++i)
                if (!emit(t.parent_type, majors, d3d + i * roundUp(ed, 16), gl + i * stride, record)) return false;
            return true;
        }
        if (t.basetype == SPIRType::Struct) {
            uint32_t d = 0, g = 0;
            return layOutStruct(typeId, d3d, gl, d, g, record, true);
        }
        uint32_t ds = 0, gs = 0, ga = 0;
        if (!measure(t, majors, ds, gs, ga)) return false;
        if (!record) return true;
        if (t.columns > 1 && majors.d3dRows == majors.glRows) {
            const uint32_t vectors = majors.d3dRows ? t.vecsize : t.columns;
            const uint32_t comps = majors.d3dRows ? t.columns : t.vecsize;
            for (uint32_t m = 0; m < vectors; ++m) leaf(d3d + 16 * m, gl + 16 * m, comps * 4);
        } else if (t.columns > 1) {
            // Element (column k, row r) of the SPIR-V matrix, one float at a time.
            auto at = [](bool rows, uint32_t k, uint32_t r) { return rows ? 16 * r + 4 * k : 16 * k + 4 * r; };
            for (uint32_t k = 0; k < t.columns; ++k)
                for (uint32_t r = 0; r < t.vecsize; ++r)
                    leaf(d3d + at(majors.d3dRows, k, r), gl + at(majors.glRows, k, r), 4);
        } else {
            leaf(d3d, gl, ds);
        }
        return true;
    }

    // Sizes of any type, arrays included: Direct3D unpadded, std140 padded.
    bool measureAny(uint32_t typeId, Majors majors, uint32_t &d3dSize, uint32_t &glSize, uint32_t &glAlign) {
        const SPIRType &t = c.get_type(typeId);
        if (t.array.empty()) return measure(t, majors, d3dSize, glSize, glAlign);
        uint32_t count = 0;
        if (!arrayCount(t, count)) return false;
        uint32_t ed = 0, eg = 0, ea = 0;
        if (!measureAny(t.parent_type, majors, ed, eg, ea)) return false;
        const uint32_t stride = roundUp(std::max(eg, ea), 16);
        d3dSize = (count - 1) * roundUp(ed, 16) + ed;
        glSize = count * stride;
        glAlign = 16;
        return true;
    }

    // Members of a struct placed from `d3dBase` / `glBase`; sets their std140 offsets. Returns the
    // end of the last member in each layout, relative to the bases. `nested`: a struct inside the
    // block, whose matrices GL reads column by column.
    bool layOutStruct(uint32_t typeId, uint32_t d3dBase, uint32_t glBase, uint32_t &d3dEnd, uint32_t &glEnd,
                      bool record, bool nested, std::vector<ReflectedVariable> *variables = nullptr,
                      const PackOffsets *packOffsets = nullptr) {
        const SPIRType &t = c.get_type(typeId);
        uint32_t d = 0, g = 0, end = 0;
        for (uint32_t i = 0; i < t.member_types.size(); ++i) {
            const uint32_t member = t.member_types[i];
            const SPIRType &mt = c.get_type(member);
            Majors majors;
            majors.d3dRows = storedRowMajor(typeId, i);
            majors.glRows = !nested && majors.d3dRows;
            if (nested || mt.basetype == SPIRType::Struct) {
                // GL's reading of what is inside a struct follows the member's own decoration.
                c.unset_member_decoration(typeId, i, spv::DecorationRowMajor);
                if (mt.columns > 1) c.set_member_decoration(typeId, i, spv::DecorationColMajor);
            }
            uint32_t ds = 0, gs = 0, ga = 0;
            if (!measureAny(member, majors, ds, gs, ga)) return false;
            const bool startsRegister = !mt.array.empty() || mt.columns > 1 || mt.basetype == SPIRType::Struct;
            if (startsRegister || (d % 16) + ds > 16) d = roundUp(d, 16);
            if (packOffsets) {
                auto placed = packOffsets->find(c.get_member_name(typeId, i));
                if (placed != packOffsets->end()) d = placed->second;
            }
            g = roundUp(g, ga);
            c.set_member_decoration(typeId, i, spv::DecorationOffset, g);
            if (mt.columns > 1) c.set_member_decoration(typeId, i, spv::DecorationMatrixStride, 16);
            if (!emit(member, majors, d3dBase + d, glBase + g, record)) return false;
            if (variables) variables->push_back({c.get_member_name(typeId, i), d, ds});
            d += ds;
            g += gs;
            end = std::max(end, d);
        }
        d3dEnd = end;
        glEnd = g;
        return true;
    }
};

bool isIdentifierChar(char ch) {
    return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '_';
}

// The source without its comments (each replaced by a space), so a commented-out packoffset
// places nothing.
std::string withoutComments(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text.compare(i, 2, "//") == 0) {
            while (i < text.size() && text[i] != '\n') ++i;
            out += '\n';
        } else if (text.compare(i, 2, "/*") == 0) {
            const size_t end = text.find("*/", i + 2);
            i = end == std::string_view::npos ? text.size() : end + 1;
            out += ' ';
        } else {
            out += text[i];
        }
    }
    return out;
}

size_t skipSpace(const std::string &s, size_t i) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\r')) ++i;
    return i;
}

}  // namespace

// NAME [array] : packoffset(cN[.x|y|z|w]), read backwards from each "packoffset".
PackOffsets findPackOffsets(std::string_view source) {
    PackOffsets found;
    const std::string text = withoutComments(source);
    const std::string keyword = "packoffset";
    for (size_t at = text.find(keyword); at != std::string::npos; at = text.find(keyword, at + 1)) {
        if ((at > 0 && isIdentifierChar(text[at - 1])) || isIdentifierChar(text[at + keyword.size()])) continue;
        size_t i = skipSpace(text, at + keyword.size());
        if (i >= text.size() || text[i] != '(') continue;
        i = skipSpace(text, i + 1);
        if (i >= text.size() || (text[i] != 'c' && text[i] != 'C')) continue;
        uint32_t reg = 0, digits = 0, component = 0;
        for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9' && digits < 5; ++i, ++digits)
            reg = reg * 10 + uint32_t(text[i] - '0');
        if (digits == 0) continue;
        if (i + 1 < text.size() && text[i] == '.') {
            const char *components = "xyzw";
            const char *hit = std::strchr(components, text[i + 1]);
            if (!hit || !text[i + 1]) continue;
            component = uint32_t(hit - components);
        }
        // Back over the colon, an array size and the name.
        size_t j = at;
        while (j > 0 && (text[j - 1] == ' ' || text[j - 1] == '\t' || text[j - 1] == '\n' || text[j - 1] == '\r')) --j;
        if (j == 0 || text[j - 1] != ':') continue;
        --j;
        while (j > 0 && (text[j - 1] == ' ' || text[j - 1] == '\t' || text[j - 1] == '\n' || text[j - 1] == '\r')) --j;
        if (j > 0 && text[j - 1] == ']') {
            const size_t open = text.rfind('[', j - 1);
            if (open == std::string::npos) continue;
            j = open;
            while (j > 0 && (text[j - 1] == ' ' || text[j - 1] == '\t')) --j;
        }
        size_t start = j;
        while (start > 0 && isIdentifierChar(text[start - 1])) --start;
        if (start == j) continue;
        found[text.substr(start, j - start)] = reg * 16 + component * 4;
    }
    return found;
}

bool layOutConstantBlock(spirv_cross::CompilerGLSL &c, uint32_t typeId, const PackOffsets &packOffsets,
                         BlockLayout &out, std::string &errors) {
    std::unordered_map<uint64_t, bool> storedRows;
    Walker w{c, out.runs, errors, storedRows};
    uint32_t d = 0, g = 0;
    if (!w.layOutStruct(typeId, 0, 0, d, g, true, false, &out.variables, &packOffsets)) return false;
    out.d3dSize = d;
    out.glSize = std::max<uint32_t>(16, roundUp(g, 16));
    return true;
}

}  // namespace zd::d3d10
