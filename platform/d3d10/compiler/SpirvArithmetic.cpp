// Direct3D 10's integer arithmetic and float-to-integer conversions written out in the SPIR-V,
// before legalisation (SpirvPasses.h). SPIR-V and GLSL leave a shift by 32 or more, a division
// by zero and an out-of-range conversion undefined, and the optimiser folds them with C++'s
// rules wherever a value is known (a local set from a literal); spelled out with selects and
// masks, the folded values and the run-time ones are Direct3D's (Direct3DArithmetic.h). After
// legalisation, float divisions by a constant zero are made products for the driver.
#include <functional>
#include <map>
#include <tuple>
#include <utility>

#include <spirv_cross/spirv.hpp>

#include "SpirvPasses.h"

namespace zd::d3d10 {
namespace {

constexpr size_t kHeaderWords = 5;

uint32_t word(spv::Op op, uint32_t count) { return count << 16 | uint32_t(op); }

// The module's scalar and vector types, with what the rewrite adds: declarations and constants
// go before the first function, the rewritten functions after them.
class Rewriter {
public:
    explicit Rewriter(const std::vector<uint32_t> &spirv) : bound(spirv[3]) {
        for (size_t at = kHeaderWords; at < spirv.size();) {
            const uint32_t count = spirv[at] >> 16;
            if (count == 0 || at + count > spirv.size()) break;
            const auto op = spv::Op(spirv[at] & 0xffffu);
            const uint32_t *w = &spirv[at];
            if (op == spv::OpTypeBool && count == 2) scalars[{Bool, 32, 0}] = w[1], types[w[1]] = {Bool, 32, 0, 1};
            if (op == spv::OpTypeInt && count == 4)
                scalars[{Int, w[2], w[3]}] = w[1], types[w[1]] = {Int, w[2], w[3], 1};
            if (op == spv::OpTypeFloat && count == 3)
                scalars[{Float, w[2], 0}] = w[1], types[w[1]] = {Float, w[2], 0, 1};
            // "GLSL.std.450" as the instruction's words hold it
            if (op == spv::OpExtInstImport && count == 6 && w[2] == 0x4c534c47u && w[3] == 0x6474732eu &&
                w[4] == 0x3035342eu && w[5] == 0)
                glslSet = w[1];
            if (op == spv::OpConstant && count == 4) scalarConstants[w[2]] = {w[1], w[3]};
            if (op == spv::OpConstantNull && count == 3) scalarConstants[w[2]] = {w[1], 0};
            if (op == spv::OpConstantComposite && count >= 3) composites[w[2]].assign(w + 3, w + count);
            if (op == spv::OpTypeVector && count == 4) {
                vectors[{w[2], w[3]}] = w[1];
                auto component = types.find(w[2]);
                if (component != types.end())
                    types[w[1]] = {component->second.kind, component->second.width, component->second.signedness, w[3]};
            }
            at += count;
        }
    }

    enum Kind { Bool, Int, Float };
    struct Type {
        Kind kind;
        uint32_t width, signedness, components;
    };

    // The 32-bit integer type, scalar or vector, that `type` is, if it is one.
    bool integer32(uint32_t type, Type &out) const {
        auto t = types.find(type);
        if (t == types.end() || t->second.kind != Int || t->second.width != 32) return false;
        out = t->second;
        return true;
    }
    // The bits of each component of `id` if it is a 32-bit float constant, scalar or vector.
    bool floatBits(uint32_t id, std::vector<uint32_t> &bits) const {
        auto composite = composites.find(id);
        if (composite != composites.end()) {
            for (uint32_t component : composite->second)
                if (!floatBits(component, bits)) return false;
            return !composite->second.empty();
        }
        auto c = scalarConstants.find(id);
        if (c == scalarConstants.end()) return false;
        auto t = types.find(c->second.first);
        if (t == types.end() || t->second.kind != Float || t->second.width != 32) return false;
        bits.resize(bits.size() + t->second.components, c->second.second);  // a null vector: all 0
        return true;
    }
    // The 32-bit float type, scalar or vector, that `type` is, if it is one.
    bool float32(uint32_t type, Type &out) const {
        auto t = types.find(type);
        if (t == types.end() || t->second.kind != Float || t->second.width != 32) return false;
        out = t->second;
        return true;
    }
    // A type of `kind` with `components` components (32 bits wide; bool has no width).
    uint32_t typeOf(Kind kind, uint32_t signedness, uint32_t components) {
        const uint32_t width = 32;
        auto s = scalars.find({kind, width, kind == Int ? signedness : 0});
        uint32_t scalar;
        if (s != scalars.end()) {
            scalar = s->second;
        } else {
            scalar = bound++;
            if (kind == Bool) declarations.insert(declarations.end(), {word(spv::OpTypeBool, 2), scalar});
            if (kind == Int)
                declarations.insert(declarations.end(), {word(spv::OpTypeInt, 4), scalar, width, signedness});
            if (kind == Float) declarations.insert(declarations.end(), {word(spv::OpTypeFloat, 3), scalar, width});
            scalars[{kind, width, kind == Int ? signedness : 0}] = scalar;
            types[scalar] = {kind, width, signedness, 1};
        }
        if (components == 1) return scalar;
        auto v = vectors.find({scalar, components});
        if (v != vectors.end()) return v->second;
        const uint32_t vector = bound++;
        declarations.insert(declarations.end(), {word(spv::OpTypeVector, 4), vector, scalar, components});
        vectors[{scalar, components}] = vector;
        types[vector] = {kind, width, signedness, components};
        return vector;
    }
    // A constant of `type` (a scalar, or a vector with `bits` in every component).
    uint32_t constant(uint32_t type, uint32_t bits) {
        const auto known = constants.find({type, bits});
        if (known != constants.end()) return known->second;
        const Type &t = types[type];
        const uint32_t scalarType = t.components == 1 ? type : typeOf(t.kind, t.signedness, 1);
        uint32_t id = bound++;
        declarations.insert(declarations.end(), {word(spv::OpConstant, 4), scalarType, id, bits});
        if (t.components > 1) {
            const uint32_t scalar = id;
            id = bound++;
            declarations.insert(declarations.end(), {word(spv::OpConstantComposite, 3 + t.components), type, id});
            for (uint32_t i = 0; i < t.components; ++i) declarations.push_back(scalar);
        }
        constants[{type, bits}] = id;
        return id;
    }
    // A vector constant of `type` with one component per entry of `bits`.
    uint32_t composite(uint32_t type, const std::vector<uint32_t> &bits) {
        if (bits.size() == 1) return constant(type, bits[0]);
        const uint32_t scalarType = typeOf(types[type].kind, types[type].signedness, 1);
        std::vector<uint32_t> ids;
        for (uint32_t b : bits) ids.push_back(constant(scalarType, b));
        const uint32_t id = bound++;
        declarations.insert(declarations.end(), {word(spv::OpConstantComposite, 3 + uint32_t(ids.size())), type, id});
        declarations.insert(declarations.end(), ids.begin(), ids.end());
        return id;
    }
    // Appends `op` with a new result of `type` to the code; returns the result.
    uint32_t emit(spv::Op op, uint32_t type, std::initializer_list<uint32_t> operands, uint32_t result = 0) {
        if (!result) result = bound++;
        code.insert(code.end(), {word(op, 3 + uint32_t(operands.size())), type, result});
        code.insert(code.end(), operands);
        return result;
    }

    uint32_t bound;
    uint32_t glslSet = 0;  // the id of the GLSL.std.450 instructions, 0 without them
    std::vector<uint32_t> declarations, code;

private:
    std::map<std::tuple<Kind, uint32_t, uint32_t>, uint32_t> scalars;
    std::map<std::pair<uint32_t, uint32_t>, uint32_t> vectors;  // (component type, count) -> id
    std::map<uint32_t, Type> types;
    std::map<std::pair<uint32_t, uint32_t>, uint32_t> constants;
    std::map<uint32_t, std::pair<uint32_t, uint32_t>> scalarConstants;  // id -> (type, bits)
    std::map<uint32_t, std::vector<uint32_t>> composites;               // id -> components
};

// Rewrites the functions' instructions: `rewrite` emits the replacement of an instruction into
// the rewriter's code and returns true, or returns false to keep it.
using Rewrite = std::function<bool(Rewriter &, spv::Op, const uint32_t *, uint32_t)>;
void rewriteFunctions(std::vector<uint32_t> &spirv, const Rewrite &rewrite) {
    if (spirv.size() < kHeaderWords) return;
    Rewriter r(spirv);
    std::vector<uint32_t> globals(spirv.begin(), spirv.begin() + kHeaderWords);
    bool inFunctions = false, changed = false;
    for (size_t at = kHeaderWords; at < spirv.size();) {
        const uint32_t count = spirv[at] >> 16;
        if (count == 0 || at + count > spirv.size()) return;  // malformed: left to the validator
        const auto op = spv::Op(spirv[at] & 0xffffu);
        const uint32_t *w = &spirv[at];
        inFunctions = inFunctions || op == spv::OpFunction;
        const bool rewritten = inFunctions && rewrite(r, op, w, count);
        if (!rewritten) (inFunctions ? r.code : globals).insert((inFunctions ? r.code : globals).end(), w, w + count);
        changed = changed || rewritten;
        at += count;
    }
    if (!changed) return;
    globals.insert(globals.end(), r.declarations.begin(), r.declarations.end());
    globals.insert(globals.end(), r.code.begin(), r.code.end());
    globals[3] = r.bound;
    spirv = std::move(globals);
}

constexpr uint32_t kFloatZero = 0x00000000u, kFloatTwoTo31 = 0x4f000000u, kFloatTwoTo32 = 0x4f800000u,
                   kFloatMinusTwoTo31 = 0xcf000000u;

// Shader model 4's conversion: NaN is 0, values below the range its bottom and above it its top.
// The conversion left in the code only sees values inside the range.
void saturatingConversion(Rewriter &r, spv::Op op, uint32_t type, uint32_t result, uint32_t x,
                          const Rewriter::Type &t) {
    const bool toSigned = op == spv::OpConvertFToS;
    const uint32_t floats = r.typeOf(Rewriter::Float, 0, t.components);
    const uint32_t bools = r.typeOf(Rewriter::Bool, 0, t.components);
    const uint32_t zero = r.constant(floats, kFloatZero);
    const uint32_t low = toSigned ? r.constant(floats, kFloatMinusTwoTo31) : zero;
    const uint32_t high = r.constant(floats, toSigned ? kFloatTwoTo31 : kFloatTwoTo32);
    const uint32_t top = r.constant(type, toSigned ? 0x7fffffffu : 0xffffffffu);
    const uint32_t nan = r.emit(spv::OpIsNan, bools, {x});
    const uint32_t notNan = r.emit(spv::OpSelect, floats, {nan, zero, x});
    const uint32_t below = r.emit(spv::OpFOrdLessThan, bools, {notNan, low});
    const uint32_t raised = r.emit(spv::OpSelect, floats, {below, low, notNan});
    const uint32_t above = r.emit(spv::OpFOrdGreaterThanEqual, bools, {raised, high});
    const uint32_t inRange = r.emit(spv::OpSelect, floats, {above, zero, raised});
    const uint32_t converted = r.emit(op, type, {inRange});
    r.emit(spv::OpSelect, type, {above, top, converted}, result);
}

// udiv and urem by zero give all ones.
uint32_t unsignedDivision(Rewriter &r, spv::Op op, uint32_t type, uint32_t a, uint32_t b, uint32_t bools,
                          uint32_t result = 0) {
    const uint32_t isZero = r.emit(spv::OpIEqual, bools, {b, r.constant(type, 0)});
    const uint32_t divided = r.emit(op, type, {a, b});
    return r.emit(spv::OpSelect, type, {isZero, r.constant(type, 0xffffffffu), divided}, result);
}

// Signed division as shader model 4 does it: the magnitudes through udiv, the quotient with the
// sign of a ^ b, the remainder with the sign of a.
void signedDivision(Rewriter &r, spv::Op op, uint32_t type, uint32_t result, uint32_t a, uint32_t b,
                    const Rewriter::Type &t) {
    const uint32_t bools = r.typeOf(Rewriter::Bool, 0, t.components);
    const uint32_t uints = r.typeOf(Rewriter::Int, 0, t.components);
    const uint32_t zero = r.constant(type, 0);
    auto asType = [&](uint32_t to, uint32_t from, uint32_t value) {
        return to == from ? value : r.emit(spv::OpBitcast, to, {value});
    };
    auto magnitude = [&](uint32_t v, uint32_t &negative) {
        negative = r.emit(spv::OpSLessThan, bools, {v, zero});
        const uint32_t negated = r.emit(spv::OpSNegate, type, {v});
        return asType(uints, type, r.emit(spv::OpSelect, type, {negative, negated, v}));
    };
    uint32_t aNegative, bNegative;
    const uint32_t ua = magnitude(a, aNegative), ub = magnitude(b, bNegative);
    const bool quotient = op == spv::OpSDiv;
    const uint32_t u = unsignedDivision(r, quotient ? spv::OpUDiv : spv::OpUMod, uints, ua, ub, bools);
    const uint32_t value = asType(type, uints, u);
    const uint32_t negated = r.emit(spv::OpSNegate, type, {value});
    uint32_t negative = aNegative;
    if (quotient) negative = r.emit(spv::OpSLessThan, bools, {r.emit(spv::OpBitwiseXor, type, {a, b}), zero});
    r.emit(spv::OpSelect, type, {negative, negated, value}, result);
}

// GLSL.std.450's numbers of the float min, max, clamp and step, and of the kinds that give the
// other operand for NaN.
enum : uint32_t { kFMin = 37, kFMax = 40, kFClamp = 43, kStep = 48, kNMin = 79, kNMax = 80, kNClamp = 81 };

// min, max and clamp give the other operand for NaN (the N kinds of the instructions); step(y, x)
// is x >= y, so 0 for NaN where GLSL's gives 1.
bool floatMinMax(Rewriter &r, const uint32_t *w, uint32_t count) {
    if (!r.glslSet || count < 7 || w[3] != r.glslSet) return false;
    const uint32_t kind = w[4];
    if (kind == kFMin || kind == kFMax || kind == kFClamp) {
        const uint32_t n = kind == kFMin ? kNMin : kind == kFMax ? kNMax : kNClamp;
        r.code.insert(r.code.end(), w, w + count);
        r.code[r.code.size() - count + 4] = n;
        return true;
    }
    if (kind != kStep || count != 7) return false;
    Rewriter::Type t{};
    if (!r.float32(w[1], t)) return false;
    const uint32_t bools = r.typeOf(Rewriter::Bool, 0, t.components);
    const uint32_t reached = r.emit(spv::OpFOrdGreaterThanEqual, bools, {w[6], w[5]});
    r.emit(spv::OpSelect, w[1], {reached, r.constant(w[1], 0x3f800000u), r.constant(w[1], 0)}, w[2]);
    return true;
}

}  // namespace

void useDirect3DArithmetic(std::vector<uint32_t> &spirv) {
    rewriteFunctions(spirv, [](Rewriter &r, spv::Op op, const uint32_t *w, uint32_t count) {
        if (op == spv::OpExtInst) return floatMinMax(r, w, count);
        Rewriter::Type t{};
        if (count < 4 || !r.integer32(w[1], t)) return false;
        if ((op == spv::OpConvertFToS || op == spv::OpConvertFToU) && count == 4) {
            saturatingConversion(r, op, w[1], w[2], w[3], t);
            return true;
        }
        if (count != 5) return false;
        if (op == spv::OpShiftLeftLogical || op == spv::OpShiftRightLogical || op == spv::OpShiftRightArithmetic) {
            // Only the low five bits of the count are used.
            const uint32_t masked = r.emit(spv::OpBitwiseAnd, w[1], {w[4], r.constant(w[1], 31)});
            r.emit(op, w[1], {w[3], masked}, w[2]);
            return true;
        }
        if (op == spv::OpUDiv || op == spv::OpUMod) {
            unsignedDivision(r, op, w[1], w[3], w[4], r.typeOf(Rewriter::Bool, 0, t.components), w[2]);
            return true;
        }
        if (op == spv::OpSDiv || op == spv::OpSRem || op == spv::OpSMod) {
            signedDivision(r, op == spv::OpSDiv ? spv::OpSDiv : spv::OpSRem, w[1], w[2], w[3], w[4], t);
            return true;
        }
        return false;
    });
}

void divideByZeroAsProducts(std::vector<uint32_t> &spirv) {
    rewriteFunctions(spirv, [](Rewriter &r, spv::Op op, const uint32_t *w, uint32_t count) {
        std::vector<uint32_t> divisor;
        if (op != spv::OpFDiv || count != 5 || !r.floatBits(w[4], divisor)) return false;
        // x / +0 is x * +inf for every x (NaN for 0 and NaN), x / -0 is x * -inf.
        std::vector<uint32_t> infinities, others;
        bool anyZero = false, allZero = true;
        for (uint32_t bits : divisor) {
            const bool zero = (bits & 0x7fffffffu) == 0;
            anyZero = anyZero || zero, allZero = allZero && zero;
            infinities.push_back(!zero ? 0x3f800000u : bits ? 0xff800000u : 0x7f800000u);
            others.push_back(zero ? 0x3f800000u : bits);
        }
        if (!anyZero) return false;
        if (allZero) {
            r.emit(spv::OpFMul, w[1], {w[3], r.composite(w[1], infinities)}, w[2]);
            return true;
        }
        // Some components only: the others still divide, and a shuffle takes each from its side.
        const uint32_t products = r.emit(spv::OpFMul, w[1], {w[3], r.composite(w[1], infinities)});
        const uint32_t quotients = r.emit(spv::OpFDiv, w[1], {w[3], r.composite(w[1], others)});
        const uint32_t n = uint32_t(divisor.size());
        r.code.insert(r.code.end(), {word(spv::OpVectorShuffle, 5 + n), w[1], w[2], products, quotients});
        for (uint32_t k = 0; k < n; ++k) r.code.push_back((divisor[k] & 0x7fffffffu) == 0 ? k : n + k);
        return true;
    });
}

}  // namespace zd::d3d10
