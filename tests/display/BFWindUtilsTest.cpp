/*
 * Checks that a window's rectangle is reported in screen coordinates, and that failures return
 * false, with zeros in the rectangle if one was given.
 */
#include "BFWindUtils.h"

#include "DisplayTestSupport.h"

namespace {

struct PlacedCase {
    long left, top, right, bottom;
};

// Windows placed here report the same rectangle, also left of and above the origin.
const PlacedCase kPlaced[] = {
    {30, 40, 230, 140},
    {-3, 0, 0, 10},
    {-500, -20, -380, 40},
};

TEST(BFWindUtilsGetWindowRect, GivesTheWindowsScreenRectangle)
{
    for (const PlacedCase& c : kPlaced) {
        TestWindow w(c.left, c.top, c.right, c.bottom);
        ASSERT_NE(nullptr, w.Get());
        // No expected edge is 7, so a field left unwritten shows up.
        BFRect r = {7, 7, 7, 7};
        EXPECT_TRUE(BFWindUtils::GetWindowRect(w.Get(), &r)) << c.left << "," << c.top;
        EXPECT_EQ(c.left, r.left);
        EXPECT_EQ(c.top, r.top);
        EXPECT_EQ(c.right, r.right);
        EXPECT_EQ(c.bottom, r.bottom);
    }
}

TEST(BFWindUtilsGetWindowRect, NoWindowGivesFalseAndAnEmptyRectangle)
{
    // Covers both a null handle and one whose window has been destroyed.
    const HWND kNoWindows[] = {nullptr, TestWindow::Dead()};
    for (HWND wind : kNoWindows) {
        BFRect r = {7, 7, 7, 7};
        EXPECT_FALSE(BFWindUtils::GetWindowRect(wind, &r)) << wind;
        EXPECT_EQ(0, r.left);
        EXPECT_EQ(0, r.top);
        EXPECT_EQ(0, r.right);
        EXPECT_EQ(0, r.bottom);
    }
}

TEST(BFWindUtilsGetWindowRect, NullRectangleGivesFalse)
{
    // The window is real, so only the null rectangle can make the call fail.
    TestWindow w(10, 10, 50, 50);
    ASSERT_NE(nullptr, w.Get());
    EXPECT_FALSE(BFWindUtils::GetWindowRect(w.Get(), nullptr));
}

}  // namespace
