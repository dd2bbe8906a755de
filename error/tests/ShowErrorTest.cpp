// showError's routing: the installed sink gets every message and standard error none; without a
// sink the message is on standard error, so a program that installs nothing still shows it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "error/ShowError.h"

namespace {

std::vector<std::string> received;
void record(const char *text) { received.push_back(text); }
void ignore(const char *) {}

class ShowErrorTest : public ::testing::Test {
protected:
    void SetUp() override {
        received.clear();
        zd::setErrorSink(nullptr);
    }
    void TearDown() override { zd::setErrorSink(nullptr); }
};

TEST_F(ShowErrorTest, WithoutASinkTheMessageGoesToStandardError) {
    ::testing::internal::CaptureStderr();
    showError("Couldn't load \"Image.jpg\"");
    showError(nullptr);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Couldn't load \"Image.jpg\"\n\n");
}

TEST_F(ShowErrorTest, TheInstalledSinkGetsEveryMessageInOrderAndStandardErrorNone) {
    EXPECT_EQ(zd::setErrorSink(record), nullptr);
    EXPECT_EQ(zd::errorSink(), record);
    ::testing::internal::CaptureStderr();
    showError("first");
    showError(nullptr);  // a sink is never given null
    showError("third");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(received, (std::vector<std::string>{"first", "", "third"}));

    // Installing another returns the one it replaces; null takes the sink away again.
    EXPECT_EQ(zd::setErrorSink(ignore), record);
    showError("lost on purpose");
    EXPECT_EQ(zd::setErrorSink(nullptr), ignore);
    EXPECT_EQ(zd::errorSink(), nullptr);
    ::testing::internal::CaptureStderr();
    showError("back on stderr");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "back on stderr\n");
    EXPECT_EQ(received.size(), 3u);
}

}  // namespace
