// Work on glslang's parse tree, while parsing (the parser's assignments and l-values, routed here
// at link time) and between parsing and SPIR-V generation: what its parser refuses or its SPIR-V
// generator cannot translate is rewritten here, and source positions of functions are looked up
// for messages the linker gives without them.
#include "HlslTree.h"

#include <functional>

#include <glslang/HLSL/hlslParseHelper.h>
#include <glslang/Include/intermediate.h>
#include <glslang/MachineIndependent/localintermediate.h>

namespace zd::d3d10 {
namespace {

using namespace glslang;

TOperator vectorConstructor(TBasicType type, int size) {
    const int k = size - 2;
    switch (type) {
    case EbtFloat: return TOperator(EOpConstructVec2 + k);
    case EbtInt: return TOperator(EOpConstructIVec2 + k);
    case EbtUint: return TOperator(EOpConstructUVec2 + k);
    case EbtBool: return TOperator(EOpConstructBVec2 + k);
    default: return EOpNull;
    }
}

// The vector of the elements a multi-element matrix swizzle selects (m._m00_m11 is
// EOpMatrixSwizzle: a matrix and 2n constant indices, column then row), built from m[c][r] for
// each, after `each` made what it makes of the element; null when the node is not one.
TIntermAggregate *elementVector(TIntermediate &tree, TIntermBinary *node,
                                const std::function<TIntermTyped *(TIntermTyped *)> &each) {
    if (node->getOp() != EOpMatrixSwizzle) return nullptr;
    TIntermTyped *matrix = node->getLeft();
    TIntermAggregate *selectors = node->getRight()->getAsAggregate();
    const int n = selectors ? int(selectors->getSequence().size() / 2) : 0;
    const TType &result = node->getType();
    const TOperator constructor = vectorConstructor(result.getBasicType(), n);
    if (n < 2 || n > 4 || constructor == EOpNull) return nullptr;  // left to the validator
    const TSourceLoc &loc = node->getLoc();
    const TType columnType(matrix->getType(), 0);
    const TType elementType(columnType, 0);
    TIntermAggregate *vector = nullptr;
    for (int i = 0; i < n; ++i) {
        TIntermConstantUnion *c = selectors->getSequence()[size_t(2 * i)]->getAsConstantUnion();
        TIntermConstantUnion *r = selectors->getSequence()[size_t(2 * i + 1)]->getAsConstantUnion();
        if (!c || !r) return nullptr;
        TIntermTyped *column = tree.addIndex(EOpIndexDirect, matrix, c, loc);
        column->setType(columnType);
        TIntermTyped *element = tree.addIndex(EOpIndexDirect, column, r, loc);
        element->setType(elementType);
        TIntermTyped *made = each(element);
        if (!made) return nullptr;
        vector = tree.growAggregate(vector, made, loc);
    }
    vector->setOperator(constructor);
    vector->setType(TType(result.getBasicType(), EvqTemporary, n));
    return vector;
}

// A matrix swizzle read as a value reaches the SPIR-V generator as EOpMatrixSwizzle, which it
// does not translate. The node becomes the swizzle .xy of the vector of its elements;
// assignments to a matrix swizzle are split by the parser (compound ones made plain first, and
// ++ and -- made per element, below).
class MatrixSwizzles : public TIntermTraverser {
public:
    explicit MatrixSwizzles(TIntermediate &tree) : tree(tree) {}
    bool visitBinary(TVisit, TIntermBinary *node) override {
        TIntermAggregate *vector = elementVector(tree, node, [](TIntermTyped *element) { return element; });
        if (!vector) return true;
        const TSourceLoc &loc = node->getLoc();
        TIntermAggregate *identity = new TIntermAggregate(EOpSequence);
        identity->setLoc(loc);
        for (size_t i = 0; i < vector->getSequence().size(); ++i)
            identity->getSequence().push_back(tree.addConstantUnion(int(i), loc));
        node->setOp(EOpVectorSwizzle);
        node->setLeft(vector);
        node->setRight(identity);
        return true;
    }

private:
    TIntermediate &tree;
};

class FindFunction : public TIntermTraverser {
public:
    explicit FindFunction(const std::string &name) : name(name) {}
    bool visitAggregate(TVisit, TIntermAggregate *node) override {
        if (node->getOp() == EOpFunction && !found && node->getName().c_str() == name) {
            found = true;
            line = node->getLoc().line;
            if (node->getLoc().getFilename()) file = node->getLoc().getFilename();
        }
        return !found;
    }
    const std::string &name;
    bool found = false;
    int line = 0;
    std::string file;
};

// The operation of a compound assignment (+= is +), or EOpNull.
TOperator compoundOperation(TOperator op) {
    switch (op) {
    case EOpAddAssign: return EOpAdd;
    case EOpSubAssign: return EOpSub;
    case EOpMulAssign: return EOpMul;
    case EOpDivAssign: return EOpDiv;
    case EOpModAssign: return EOpMod;
    case EOpAndAssign: return EOpAnd;
    case EOpInclusiveOrAssign: return EOpInclusiveOr;
    case EOpExclusiveOrAssign: return EOpExclusiveOr;
    case EOpLeftShiftAssign: return EOpLeftShift;
    case EOpRightShiftAssign: return EOpRightShift;
    default: return EOpNull;
    }
}

// Whether evaluating `node` changes anything (an assignment, ++ or --, a call).
class SideEffects : public TIntermTraverser {
public:
    bool visitUnary(TVisit, TIntermUnary *node) override { return note(node->getOp()); }
    bool visitBinary(TVisit, TIntermBinary *node) override { return note(node->getOp()); }
    bool visitAggregate(TVisit, TIntermAggregate *node) override { return note(node->getOp()); }
    bool found = false;

private:
    bool note(TOperator op) {
        found = found || op == EOpPostIncrement || op == EOpPostDecrement || op == EOpPreIncrement ||
                op == EOpPreDecrement || op == EOpFunctionCall || (op >= EOpAssign && op <= EOpRightShiftAssign);
        return !found;
    }
};

}  // namespace

}  // namespace zd::d3d10

// Compound assignments the parser gets wrong, made plain before it sees them (the link step routes
// the parser's assignments through here: the linker's --wrap, in this folder's CMakeLists.txt):
// - to a multi-element matrix swizzle (m._22_33 += 1), which glslang refuses and Direct3D
//   accepts: m._22_33 = m._22_33 + 1, which the parser splits into one store per element after
//   computing the value;
// - of a float to an integer (i += 0.5), which glslang computes as i + (int)0.5 where HLSL, as
//   C, computes (int)(i + 0.5): 1 += -0.5 is 0, not 1, and 1 += 3e9 saturates.
// A target reached through side effects (a[i++]._22_33 += 1) would be evaluated twice, so it is
// left as it is.
extern "C" {
glslang::TIntermTyped *
__real__ZN7glslang16HlslParseContext12handleAssignERKNS_10TSourceLocENS_9TOperatorEPNS_12TIntermTypedES6_(
    glslang::HlslParseContext *self, const glslang::TSourceLoc &loc, glslang::TOperator op, glslang::TIntermTyped *left,
    glslang::TIntermTyped *right);
glslang::TIntermTyped *
__wrap__ZN7glslang16HlslParseContext12handleAssignERKNS_10TSourceLocENS_9TOperatorEPNS_12TIntermTypedES6_(
    glslang::HlslParseContext *self, const glslang::TSourceLoc &loc, glslang::TOperator op, glslang::TIntermTyped *left,
    glslang::TIntermTyped *right);
}

glslang::TIntermTyped *
__wrap__ZN7glslang16HlslParseContext12handleAssignERKNS_10TSourceLocENS_9TOperatorEPNS_12TIntermTypedES6_(
    glslang::HlslParseContext *self, const glslang::TSourceLoc &loc, glslang::TOperator op, glslang::TIntermTyped *left,
    glslang::TIntermTyped *right) {
    using namespace glslang;
    const TOperator operation = zd::d3d10::compoundOperation(op);
    if (!left || !right || operation == EOpNull)
        return __real__ZN7glslang16HlslParseContext12handleAssignERKNS_10TSourceLocENS_9TOperatorEPNS_12TIntermTypedES6_(
            self, loc, op, left, right);
    TIntermBinary *swizzle = left->getAsBinaryNode();
    if (swizzle && swizzle->getOp() != EOpMatrixSwizzle) swizzle = nullptr;
    const bool integer = left->getBasicType() == EbtInt || left->getBasicType() == EbtUint;
    const bool fromFloat = right->getBasicType() == EbtFloat || right->getBasicType() == EbtDouble;
    const bool arithmetic =
        operation == EOpAdd || operation == EOpSub || operation == EOpMul || operation == EOpDiv || operation == EOpMod;
    zd::d3d10::SideEffects effects;
    if (swizzle || (integer && fromFloat && arithmetic)) left->traverse(&effects);
    if ((swizzle || (integer && fromFloat && arithmetic)) && !effects.found) {
        TIntermTyped *value = left;
        if (swizzle) {  // a node of its own: the value's is rewritten, the target's split
            TIntermBinary *copy = new TIntermBinary(EOpMatrixSwizzle);
            copy->setLeft(swizzle->getLeft());
            copy->setRight(swizzle->getRight());
            copy->setType(swizzle->getType());
            copy->setLoc(swizzle->getLoc());
            value = copy;
        }
        if (TIntermTyped *combined = self->intermediate.addBinaryMath(operation, value, right, loc)) {
            op = EOpAssign;
            right = combined;
        }
    }
    return __real__ZN7glslang16HlslParseContext12handleAssignERKNS_10TSourceLocENS_9TOperatorEPNS_12TIntermTypedES6_(
        self, loc, op, left, right);
}

// ++ and -- on a multi-element matrix swizzle (m._22_33++), which glslang's SPIR-V generator
// cannot store through, become the vector of the increments of each element: the vector holds
// the old values for m._22_33++ and the new ones for ++m._22_33, as the expression gives them.
// The parser's l-value step (routed here by the linker's --wrap) checks each element's.
extern "C" {
glslang::TIntermTyped *__real__ZN7glslang16HlslParseContext12handleLvalueERKNS_10TSourceLocEPKcRPNS_12TIntermTypedE(
    glslang::HlslParseContext *self, const glslang::TSourceLoc &loc, const char *op, glslang::TIntermTyped *&node);
glslang::TIntermTyped *__wrap__ZN7glslang16HlslParseContext12handleLvalueERKNS_10TSourceLocEPKcRPNS_12TIntermTypedE(
    glslang::HlslParseContext *self, const glslang::TSourceLoc &loc, const char *op, glslang::TIntermTyped *&node);
}

glslang::TIntermTyped *__wrap__ZN7glslang16HlslParseContext12handleLvalueERKNS_10TSourceLocEPKcRPNS_12TIntermTypedE(
    glslang::HlslParseContext *self, const glslang::TSourceLoc &loc, const char *op, glslang::TIntermTyped *&node) {
    using namespace glslang;
    TIntermUnary *step = node ? node->getAsUnaryNode() : nullptr;
    const TOperator kind = step ? step->getOp() : EOpNull;
    TIntermBinary *swizzle = step && step->getOperand() ? step->getOperand()->getAsBinaryNode() : nullptr;
    if (swizzle && swizzle->getOp() == EOpMatrixSwizzle &&
        (kind == EOpPostIncrement || kind == EOpPostDecrement || kind == EOpPreIncrement || kind == EOpPreDecrement)) {
        zd::d3d10::SideEffects effects;
        swizzle->getLeft()->traverse(&effects);
        bool refused = false;  // an element is no l-value (a constant's): the parser said so
        TIntermAggregate *vector =
            effects.found ? nullptr : zd::d3d10::elementVector(self->intermediate, swizzle, [&](TIntermTyped *element) {
                TIntermTyped *changed = self->intermediate.addUnaryMath(kind, element, loc);
                changed = __real__ZN7glslang16HlslParseContext12handleLvalueERKNS_10TSourceLocEPKcRPNS_12TIntermTypedE(
                    self, loc, op, changed);
                refused = refused || !changed;
                return changed;
            });
        if (refused) return nullptr;
        if (vector) {
            vector->setLoc(loc);
            node = vector;
            return vector;
        }
    }
    return __real__ZN7glslang16HlslParseContext12handleLvalueERKNS_10TSourceLocEPKcRPNS_12TIntermTypedE(self, loc, op,
                                                                                                        node);
}

namespace zd::d3d10 {

void expandMatrixSwizzles(glslang::TIntermediate &tree) {
    if (!tree.getTreeRoot()) return;
    MatrixSwizzles rewrite(tree);
    tree.getTreeRoot()->traverse(&rewrite);
}

std::string functionLocation(const glslang::TIntermediate &tree, const std::string &mangledName,
                             const std::string &fallbackFile) {
    if (!tree.getTreeRoot()) return std::string();
    FindFunction find(mangledName);
    tree.getTreeRoot()->traverse(&find);
    if (!find.found) return std::string();
    const std::string file = find.file.empty() ? fallbackFile : find.file;
    return (file.empty() ? std::string() : file + ":") + std::to_string(find.line) + ": ";
}

}  // namespace zd::d3d10
