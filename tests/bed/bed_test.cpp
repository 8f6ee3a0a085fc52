/*
 * Checks that long is 4 bytes, wchar_t is 2, and a window opens.
 */
#include <windows.h>
#include <gtest/gtest.h>
TEST(Bed, Win32) {
  EXPECT_EQ(4u, sizeof(long));
  EXPECT_EQ(2u, sizeof(wchar_t));
  HWND w = CreateWindowA("STATIC", "x", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, NULL, NULL, NULL, NULL);
  ASSERT_NE((HWND)NULL, w);
  DestroyWindow(w);
}
