/*
 * Runs ParseRunMode over a table of argument strings, checking the mode and the optional window
 * number, and checks where SkipProgramName finds the arguments in a whole command line.
 */
#include <gtest/gtest.h>

#include "platform/scrnsave/RunMode.h"

namespace {

struct Case {
    const char* arguments;
    RunMode mode;
    bool hasWindow;
    std::uintptr_t window;
};

class RunModeTest : public testing::TestWithParam<Case> {};

TEST_P(RunModeTest, ParsesTheHostsCommandLine) {
    const Case& c = GetParam();
    const RunRequest r = ParseRunMode(c.arguments);
    EXPECT_EQ(r.mode, c.mode) << '"' << c.arguments << '"';
    EXPECT_EQ(r.hasWindow, c.hasWindow) << '"' << c.arguments << '"';
    // The number counts only when a window was given; the 0 in the other rows is never compared.
    if (c.hasWindow) {
        EXPECT_EQ(r.window, c.window) << '"' << c.arguments << '"';
    }
}

// Preview without a readable number is Invalid, yet "/c:" stays Configure with no window. Blank
// arguments give ConfigureNoOwner, not Configure. The last number is too large for 64 bits and
// must be refused, not wrapped.
INSTANTIATE_TEST_SUITE_P(
    Modes, RunModeTest,
    testing::Values(Case{"/s", RunMode::FullScreen, false, 0}, Case{"-S", RunMode::FullScreen, false, 0},
                    Case{"  /s  ", RunMode::FullScreen, false, 0}, Case{"/p 1234", RunMode::Preview, true, 1234},
                    Case{"/P 99", RunMode::Preview, true, 99}, Case{"-l 65538", RunMode::Preview, true, 65538},
                    Case{"/p:77", RunMode::Preview, true, 77}, Case{"/p", RunMode::Invalid, false, 0},
                    Case{"/p abc", RunMode::Invalid, false, 0}, Case{"/c", RunMode::Configure, false, 0},
                    Case{"/C:4242", RunMode::Configure, true, 4242}, Case{"-c 17", RunMode::Configure, true, 17},
                    Case{"/c:", RunMode::Configure, false, 0}, Case{"", RunMode::ConfigureNoOwner, false, 0},
                    Case{"   ", RunMode::ConfigureNoOwner, false, 0},
                    Case{"/a 5", RunMode::ChangePassword, true, 5}, Case{"/x", RunMode::Invalid, false, 0},
                    Case{"s", RunMode::Invalid, false, 0}, Case{"/", RunMode::Invalid, false, 0},
                    Case{"-", RunMode::Invalid, false, 0},
                    Case{"/p 99999999999999999999999", RunMode::Invalid, false, 0}));

// A quoted name runs to its closing quote, so the blank in "My Savers" does not end it. With no
// arguments or no closing quote the result is an empty string, not null, which EXPECT_STREQ tells
// apart.
TEST(SkipProgramName, SkipsQuotedAndPlainNames) {
    EXPECT_STREQ(SkipProgramName("\"C:\\My Savers\\Ocean.scr\" /s"), "/s");
    EXPECT_STREQ(SkipProgramName("C:\\OCEAN~1.SCR /p 123"), "/p 123");
    EXPECT_STREQ(SkipProgramName("Ocean.scr"), "");
    EXPECT_STREQ(SkipProgramName("\"unterminated /s"), "");
}

}  // namespace
