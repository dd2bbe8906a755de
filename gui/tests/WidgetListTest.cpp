// The top-level widget list (front-to-back order, bringing to the front, removal in the middle of
// a back-to-front walk) and the base widget's hit test.
#include "gui/Widget.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Empty draw makes the widget concrete, so no renderer is needed, and id lets a walk order be
// compared as plain integers.
class Box : public Widget {
public:
    Box(int id, float x = 0, float y = 0, float w = 10, float h = 10) : Widget(x, y, w, h), id(id) {}
    void draw(Renderer *, FontID, SamplerStateID, BlendStateID, DepthStateID) override {}
    int id;
};

// Walks with the list's own cursor, so a caller must position it again before using it. The
// downcast holds because these tests put nothing but Box objects in a list.
std::vector<int> frontToBack(WidgetList &list) {
    std::vector<int> ids;
    for (bool ok = list.goToFirst(); ok; ok = list.goToNext()) ids.push_back(static_cast<Box *>(list.getCurrent())->id);
    return ids;
}

std::vector<int> backToFront(WidgetList &list) {
    std::vector<int> ids;
    for (bool ok = list.goToLast(); ok; ok = list.goToPrev()) ids.push_back(static_cast<Box *>(list.getCurrent())->id);
    return ids;
}

TEST(WidgetList, PushFrontAndMoveCursorToFront) {
    Box a(1), b(2), c(3);
    WidgetList list;
    EXPECT_FALSE(list.goToFirst());
    list.moveCursorToFront();  // null cursor: nothing happens
    list.pushFront(&a);
    list.pushFront(&b);
    list.pushFront(&c);
    // Each push lands in front of the earlier ones, so 1, 2, 3 read back as 3, 2, 1. Walking both
    // ways checks the links in both directions.
    EXPECT_EQ(frontToBack(list), (std::vector<int>{3, 2, 1}));
    EXPECT_EQ(backToFront(list), (std::vector<int>{1, 2, 3}));

    // Bring the tail to the front, then a middle node.
    list.goToLast();
    // The cursor is on the tail, 1, so 3, 2, 1 becomes 1, 3, 2.
    list.moveCursorToFront();
    EXPECT_EQ(frontToBack(list), (std::vector<int>{1, 3, 2}));
    EXPECT_EQ(backToFront(list), (std::vector<int>{2, 3, 1}));
    list.goToFirst();
    list.goToNext();
    // The second node of 1, 3, 2 is 3, whose neighbours 1 and 2 must be joined when it leaves.
    list.moveCursorToFront();
    EXPECT_EQ(frontToBack(list), (std::vector<int>{3, 1, 2}));
    EXPECT_EQ(backToFront(list), (std::vector<int>{2, 1, 3}));
    EXPECT_EQ(list.getCount(), 3);
}

// Widgets are pushed as 1 to 4, so 4 is the head and the walk from the tail meets 1 first. Each
// case lists the ids to remove, the expected visits and the survivors front to back.
TEST(WidgetList, RemovalDuringBackToFrontWalkContinuesWithThePreviousNode) {
    struct {
        std::vector<int> dead;
        std::vector<int> visited, left;
    } cases[] = {
        {{1}, {1, 2, 3, 4}, {4, 3, 2}},    // the tail
        {{4}, {1, 2, 3, 4}, {3, 2, 1}},    // the head
        {{2, 3}, {1, 2, 3, 4}, {4, 1}},    // two neighbours in one pass
        {{1, 2, 3, 4}, {1, 2, 3, 4}, {}},  // everything
    };
    for (const auto &c : cases) {
        Box boxes[] = {Box(1), Box(2), Box(3), Box(4)};
        WidgetList list;
        for (Box &b : boxes) list.pushFront(&b);
        std::vector<int> visited;
        for (bool ok = list.goToLast(); ok; ok = list.goToPrev()) {
            // The id is read before any removal, while the cursor still stands on this widget.
            int id = static_cast<Box *>(list.getCurrent())->id;
            visited.push_back(id);
            for (int d : c.dead)
                if (d == id) list.removeCurrent();
        }
        // Removal must neither skip nor repeat a node: with 2 and 3 dead, the goToPrev after
        // removing 2 has to reach 3, and the next one 4.
        EXPECT_EQ(visited, c.visited);
        EXPECT_EQ(frontToBack(list), c.left);
        EXPECT_EQ(list.getCount(), (int) c.left.size());
        // The list still takes new widgets at the head afterwards.
        Box extra(9);
        list.pushFront(&extra);
        // In the last case the list has been emptied, so 9 must become head and tail at once.
        EXPECT_EQ(frontToBack(list).front(), 9);
        EXPECT_EQ(backToFront(list).back(), 9);
    }
}

TEST(Widget, ContainsPointIncludesBothEdges) {
    // Covers x from 10 to 40 and y from 20 to 60, so (40, 60) is still inside while 41 or 61 is
    // out.
    Box box(1, 10, 20, 30, 40);
    struct {
        int x, y;
        bool inside;
    } cases[] = {
        {10, 20, true},  {40, 60, true},  {25, 40, true},  {9, 30, false},
        {41, 30, false}, {20, 19, false}, {20, 61, false},
    };
    for (const auto &c : cases) EXPECT_EQ(box.containsPoint(c.x, c.y), c.inside) << c.x << "," << c.y;
    EXPECT_TRUE(box.isVisible());
    EXPECT_TRUE(box.isEnabled());
    EXPECT_FALSE(box.hasCapture());
    EXPECT_FALSE(box.isDead());
}

}  // namespace
