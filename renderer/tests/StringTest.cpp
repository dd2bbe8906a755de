// String: growth that keeps the contents, the printf subset, concat.
#include <gtest/gtest.h>

#include <string>

#include "renderer/String.h"

TEST(String, GrowsByDoublingAndKeepsContents) {
    String s;
    // A new String already has room for 32 characters including the terminator, and reads as
    // empty.
    EXPECT_EQ(s.capacity, 32);
    EXPECT_STREQ(s.str(), "");
    std::string expected;
    for (int i = 0; i < 40; ++i) {
        s.append("abc");
        expected += "abc";
    }
    EXPECT_EQ(s.str(), expected);
    // Forty times three characters. With the terminator that is 121, which fits in 128 but not in
    // 64.
    EXPECT_EQ(s.length, 120);
    EXPECT_EQ(s.capacity, 128);  // 32 -> 64 -> 128, never a size that does not fit the terminator

    // assign replaces the text instead of adding to it.
    s.assign("xy", 2);
    EXPECT_STREQ(s.str(), "xy");
    EXPECT_EQ(s.length, 2);
}

TEST(String, AppendFormatConversions) {
    String s;
    s.appendFormat("#line %d\n", 12);
    EXPECT_STREQ(s.str(), "#line 12\n");

    String all;
    // The unknown conversion %q prints nothing, which leaves the two bars side by side. It comes
    // after the last argument, so none is missed by it.
    all.appendFormat("%d|%x|%X|%f|%g|%s|%%|%q|end", -7, 255u, 255u, 1.5, 0.25, "text");
    EXPECT_STREQ(all.str(), "-7|ff|FF|1.500000|0.25|text|%||end");
}

TEST(String, ConcatJoinsBoth) {
    String joined = String::concat("Couldn't load ", "\"x.shd\"");
    EXPECT_STREQ(joined.str(), "Couldn't load \"x.shd\"");
    // 14 characters from the first part and 7 from the second, the quotes counted.
    EXPECT_EQ(joined.length, 21);
}
