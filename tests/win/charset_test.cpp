// Chinese literals in the sources must reach the ANSI (A) functions as GBK bytes, and the
// system must read them back as the same characters.
#include <windows.h>

#include <cstring>
#include <string>

#include <gtest/gtest.h>

namespace {

TEST(Charset, ChineseLiteralIsCompiledToGbkBytes) {
  const char caption[] = "连接";
  EXPECT_EQ(std::string(caption), std::string("\xC1\xAC\xBD\xD3"));
}

TEST(Charset, AnsiCodePageIsGbk) { EXPECT_EQ(GetACP(), 936u); }

TEST(Charset, WindowTextSetThroughAnsiReadsBackAsTheSameCharacters) {
  HWND window = CreateWindowExA(0, "STATIC", "连接", 0, 0, 0, 10, 10, nullptr, nullptr,
                                GetModuleHandleA(nullptr), nullptr);
  ASSERT_NE(window, nullptr);
  wchar_t wide[16] = {};
  GetWindowTextW(window, wide, 16);
  EXPECT_EQ(std::wstring(wide), std::wstring(L"\u8FDE\u63A5"));

  char ansi[16] = {};
  SetWindowTextW(window, L"\u6587\u4EF6\u5939");  // 文件夹
  GetWindowTextA(window, ansi, sizeof ansi);
  EXPECT_STREQ(ansi, "文件夹");
  DestroyWindow(window);
}

TEST(Charset, MessageTextConvertsToTheExpectedCharacters) {
  const char text[] = "不能创建文件:\n%s";
  wchar_t wide[32] = {};
  int n = MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, text, -1, wide, 32);
  ASSERT_GT(n, 0);
  EXPECT_EQ(std::wstring(wide), std::wstring(L"\u4E0D\u80FD\u521B\u5EFA\u6587\u4EF6:\n%s"));
}

}  // namespace
