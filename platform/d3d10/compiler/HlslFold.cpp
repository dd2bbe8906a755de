// Constant folding with Direct3D 10's arithmetic. glslang folds every operation whose operands
// are constants while it parses, with C++'s rules (Quirks.h: kFrontEndFoldsWithItsOwnRules):
// float % gives the dividend back, out-of-range float-to-integer conversions give what the host
// processor gives, an unsigned remainder by zero gives the dividend. The link step routes the
// calls that reach glslang's folding through the functions below (the linker's --wrap, set up in
// this folder's CMakeLists.txt): operations on constants are folded by glslang, then given
// Direct3D's values in the components where the two differ; float constants about to be
// converted to integers are converted here first. Every place a literal reaches is covered that
// way, constant expressions included (array sizes, case labels, static const initialisers,
// default arguments), and the values are those the code computes at run time
// (SpirvArithmetic.cpp).
#include <cstdint>
#include <vector>

#include <glslang/Include/intermediate.h>
#include <glslang/MachineIndependent/localintermediate.h>

#include "Direct3DArithmetic.h"

using glslang::TConstUnionArray;
using glslang::TIntermAggregate;
using glslang::TIntermConstantUnion;
using glslang::TIntermediate;
using glslang::TIntermTyped;
using glslang::TOperator;
using glslang::TSourceLoc;
using glslang::TType;

// glslang's functions that fold (the linker names the originals __real_<symbol>), and the
// replacements its calls reach instead (__wrap_<symbol>); `self` is the object called.
extern "C" {
TIntermTyped *__real__ZNK7glslang20TIntermConstantUnion4foldENS_9TOperatorEPKNS_12TIntermTypedE(
    const TIntermConstantUnion *self, TOperator op, const TIntermTyped *right);
TIntermTyped *__wrap__ZNK7glslang20TIntermConstantUnion4foldENS_9TOperatorEPKNS_12TIntermTypedE(
    const TIntermConstantUnion *self, TOperator op, const TIntermTyped *right);
TIntermTyped *__real__ZN7glslang13TIntermediate13addConversionENS_9TOperatorERKNS_5TTypeEPNS_12TIntermTypedE(
    TIntermediate *self, TOperator op, const TType &type, TIntermTyped *node);
TIntermTyped *__wrap__ZN7glslang13TIntermediate13addConversionENS_9TOperatorERKNS_5TTypeEPNS_12TIntermTypedE(
    TIntermediate *self, TOperator op, const TType &type, TIntermTyped *node);
TIntermTyped *__real__ZN7glslang13TIntermediate9addAssignENS_9TOperatorEPNS_12TIntermTypedES3_RKNS_10TSourceLocE(
    TIntermediate *self, TOperator op, TIntermTyped *left, TIntermTyped *right, const TSourceLoc &loc);
TIntermTyped *__wrap__ZN7glslang13TIntermediate9addAssignENS_9TOperatorEPNS_12TIntermTypedES3_RKNS_10TSourceLocE(
    TIntermediate *self, TOperator op, TIntermTyped *left, TIntermTyped *right, const TSourceLoc &loc);
TIntermTyped *__real__ZN7glslang13TIntermediate4foldEPNS_16TIntermAggregateE(TIntermediate *self,
                                                                             TIntermAggregate *call);
TIntermTyped *__wrap__ZN7glslang13TIntermediate4foldEPNS_16TIntermAggregateE(TIntermediate *self,
                                                                             TIntermAggregate *call);
TIntermTyped *__real__ZN7glslang13TIntermediate12addUnaryMathENS_9TOperatorEPNS_12TIntermTypedERKNS_10TSourceLocE(
    TIntermediate *self, TOperator op, TIntermTyped *child, const TSourceLoc &loc);
TIntermTyped *__wrap__ZN7glslang13TIntermediate12addUnaryMathENS_9TOperatorEPNS_12TIntermTypedERKNS_10TSourceLocE(
    TIntermediate *self, TOperator op, TIntermTyped *child, const TSourceLoc &loc);
}

namespace {

using namespace glslang;
namespace d3d = zd::d3d10::d3d;

bool isBinaryFixed(TOperator op) { return op == EOpMod || op == EOpDiv || op == EOpLeftShift || op == EOpRightShift; }

// Component i of an operand that may be a scalar applied to every component.
const TConstUnion &component(const TConstUnionArray &values, int i) { return values[values.size() == 1 ? 0 : i]; }

// A new constant of `folded`'s type and place holding `values`.
TIntermTyped *replaced(TIntermTyped *folded, const TConstUnionArray &values) {
    TIntermConstantUnion *node = new TIntermConstantUnion(values, folded->getType());
    node->getWritableType().getQualifier().storage = EvqConst;
    node->setLoc(folded->getLoc());
    return node;
}

// Direct3D's value of `left op right` for one component, into `out`; false leaves glslang's.
bool foldBinary(TOperator op, TBasicType type, const TConstUnion &left, const TConstUnion &right, TConstUnion &out) {
    switch (type) {
    case EbtFloat:
        // glslang's quotient by zero ignores the zero's sign: 1.0 / -0.0 is -inf.
        if (op == EOpDiv) out.setDConst(float(left.getDConst()) / float(right.getDConst()));
        else if (op == EOpMod) out.setDConst(d3d::floatRemainder(float(left.getDConst()), float(right.getDConst())));
        else return false;
        return true;
    case EbtInt: {
        const int32_t a = left.getIConst();
        // A shift count may be of either signedness; only its low five bits count.
        const uint32_t count = right.getType() == EbtUint ? right.getUConst() : uint32_t(right.getIConst());
        switch (op) {
        case EOpDiv: out.setIConst(d3d::signedQuotient(a, right.getIConst())); return true;
        case EOpMod: out.setIConst(d3d::signedRemainder(a, right.getIConst())); return true;
        case EOpLeftShift: out.setIConst(int32_t(uint32_t(a) << (count & 31))); return true;
        case EOpRightShift: out.setIConst(d3d::arithmeticShiftRight(a, count)); return true;
        default: return false;
        }
    }
    case EbtUint: {
        const uint32_t a = left.getUConst();
        const uint32_t count = right.getType() == EbtInt ? uint32_t(right.getIConst()) : right.getUConst();
        switch (op) {
        case EOpDiv: out.setUConst(d3d::unsignedQuotient(a, right.getUConst())); return true;
        case EOpMod: out.setUConst(d3d::unsignedRemainder(a, right.getUConst())); return true;
        case EOpLeftShift: out.setUConst(a << (count & 31)); return true;
        case EOpRightShift: out.setUConst(a >> (count & 31)); return true;
        default: return false;
        }
    }
    default: return false;
    }
}

// `node` as a constant of basic type `to` with Direct3D's saturating conversion when it is a
// float constant (a scalar, vector or matrix) and `to` is int or uint; otherwise `node`.
TIntermTyped *convertedConstant(TIntermTyped *node, TBasicType to) {
    TIntermConstantUnion *constant = node ? node->getAsConstantUnion() : nullptr;
    if (!constant || (to != EbtInt && to != EbtUint)) return node;
    const TType &from = constant->getType();
    if ((from.getBasicType() != EbtFloat && from.getBasicType() != EbtDouble) || from.isArray() || from.isStruct())
        return node;
    const TConstUnionArray &a = constant->getConstArray();
    const int n = from.computeNumComponents();
    if (a.size() != n) return node;
    TConstUnionArray values(n);
    for (int i = 0; i < n; ++i) {
        // Shader model 4 has no doubles: a double literal converts as the float it becomes.
        const float x = float(a[i].getDConst());
        if (to == EbtInt) values[i].setIConst(d3d::floatToInt(x));
        else values[i].setUConst(d3d::floatToUint(x));
    }
    TType type;
    type.shallowCopy(from);
    type.setBasicType(to);
    type.getQualifier().storage = EvqConst;
    TIntermConstantUnion *converted = new TIntermConstantUnion(values, type);
    converted->setLoc(node->getLoc());
    return converted;
}

}  // namespace

TIntermTyped *__wrap__ZNK7glslang20TIntermConstantUnion4foldENS_9TOperatorEPKNS_12TIntermTypedE(
    const TIntermConstantUnion *self, TOperator op, const TIntermTyped *right) {
    TIntermTyped *folded =
        __real__ZNK7glslang20TIntermConstantUnion4foldENS_9TOperatorEPKNS_12TIntermTypedE(self, op, right);
    const TIntermConstantUnion *rightConstant = right ? right->getAsConstantUnion() : nullptr;
    if (!folded || !folded->getAsConstantUnion() || !rightConstant || !isBinaryFixed(op)) return folded;
    const TConstUnionArray &a = self->getConstArray();
    const TConstUnionArray &b = rightConstant->getConstArray();
    const int n = folded->getType().computeNumComponents();
    if (a.size() == 0 || b.size() == 0 || (a.size() != 1 && a.size() != n) || (b.size() != 1 && b.size() != n))
        return folded;
    TConstUnionArray values(n);
    const TConstUnionArray &glslangValues = folded->getAsConstantUnion()->getConstArray();
    for (int i = 0; i < n; ++i) {
        values[i] = glslangValues[i];
        foldBinary(op, folded->getBasicType(), component(a, i), component(b, i), values[i]);
    }
    return replaced(folded, values);
}

// A float constant converted to int or uint: glslang converts it with a C++ cast, out of sight
// of the folders above (inside the function that adds the conversion). Given the constant in
// the target's type, with Direct3D's values, glslang has nothing left to convert.
TIntermTyped *__wrap__ZN7glslang13TIntermediate13addConversionENS_9TOperatorERKNS_5TTypeEPNS_12TIntermTypedE(
    TIntermediate *self, TOperator op, const TType &type, TIntermTyped *node) {
    return __real__ZN7glslang13TIntermediate13addConversionENS_9TOperatorERKNS_5TTypeEPNS_12TIntermTypedE(
        self, op, type, convertedConstant(node, type.getBasicType()));
}

// An assignment or initialiser converts its value to the variable's type the same way.
TIntermTyped *__wrap__ZN7glslang13TIntermediate9addAssignENS_9TOperatorEPNS_12TIntermTypedES3_RKNS_10TSourceLocE(
    TIntermediate *self, TOperator op, TIntermTyped *left, TIntermTyped *right, const TSourceLoc &loc) {
    if (op == EOpAssign && left && right) right = convertedConstant(right, left->getBasicType());
    return __real__ZN7glslang13TIntermediate9addAssignENS_9TOperatorEPNS_12TIntermTypedES3_RKNS_10TSourceLocE(
        self, op, left, right, loc);
}

// Casts and constructors ((int)x, int2(x, y), uint3x3(...)) convert each argument through the
// scalar constructor of the target's basic type.
TIntermTyped *__wrap__ZN7glslang13TIntermediate12addUnaryMathENS_9TOperatorEPNS_12TIntermTypedERKNS_10TSourceLocE(
    TIntermediate *self, TOperator op, TIntermTyped *child, const TSourceLoc &loc) {
    if (op == EOpConstructInt) child = convertedConstant(child, EbtInt);
    if (op == EOpConstructUint) child = convertedConstant(child, EbtUint);
    return __real__ZN7glslang13TIntermediate12addUnaryMathENS_9TOperatorEPNS_12TIntermTypedERKNS_10TSourceLocE(
        self, op, child, loc);
}

// Built-in functions of constant arguments: fmod keeps the dividend's sign, and min, max, clamp
// and step treat NaN as Direct3D does.
TIntermTyped *__wrap__ZN7glslang13TIntermediate4foldEPNS_16TIntermAggregateE(TIntermediate *self,
                                                                             TIntermAggregate *call) {
    const TOperator op = call ? call->getOp() : EOpNull;
    std::vector<TConstUnionArray> arguments;
    if (op == EOpMin || op == EOpMax || op == EOpClamp || op == EOpStep || op == EOpMod)
        for (TIntermNode *argument : call->getSequence()) {
            const TIntermTyped *typed = argument->getAsTyped();
            const TIntermConstantUnion *constant = typed ? typed->getAsConstantUnion() : nullptr;
            if (!constant || typed->getBasicType() != EbtFloat) break;
            arguments.push_back(constant->getConstArray());
        }
    TIntermTyped *folded = __real__ZN7glslang13TIntermediate4foldEPNS_16TIntermAggregateE(self, call);
    const size_t expected = op == EOpClamp ? 3 : 2;
    if (arguments.size() != expected || !folded || !folded->getAsConstantUnion() || folded->getBasicType() != EbtFloat)
        return folded;
    const int n = folded->getType().computeNumComponents();
    for (const TConstUnionArray &a : arguments)
        if (a.size() != 1 && a.size() != n) return folded;
    TConstUnionArray values(n);
    for (int i = 0; i < n; ++i) {
        auto arg = [&](size_t k) { return float(component(arguments[k], i).getDConst()); };
        switch (op) {
        case EOpMin: values[i].setDConst(d3d::minimum(arg(0), arg(1))); break;
        case EOpMax: values[i].setDConst(d3d::maximum(arg(0), arg(1))); break;
        case EOpClamp: values[i].setDConst(d3d::clamp(arg(0), arg(1), arg(2))); break;
        case EOpMod: values[i].setDConst(d3d::floatRemainder(arg(0), arg(1))); break;
        default: values[i].setDConst(d3d::step(arg(0), arg(1))); break;
        }
    }
    return replaced(folded, values);
}
