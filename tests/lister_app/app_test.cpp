// Unit tests of Treevox's Windows parts: the site store over the real profile functions,
// integer reading, local path validation, link error texts, the root name of a run, and the
// run services over real rich-edit views.
#include <windows.h>

#include <richedit.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "lister/app/dialog.h"
#include "lister/app/folder_path.h"
#include "lister/app/hyperlink_control.h"
#include "lister/app/main_dialog.h"
#include "lister/app/run_view.h"
#include "lister/app/site_store.h"

namespace {

// Gives each test its own store file: GetTempFileNameA with a zero unique number creates an empty
// temp file, and TearDown deletes it. WriteFile and ReadFile use binary streams so \r\n line ends
// pass through unchanged.
class SiteStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char folder[MAX_PATH];
    GetTempPathA(MAX_PATH, folder);
    char name[MAX_PATH];
    GetTempFileNameA(folder, "tvx", 0, name);
    path_ = name;
  }
  void TearDown() override { DeleteFileA(path_.c_str()); }
  void WriteFile(const std::string& text) { std::ofstream(path_, std::ios::binary) << text; }
  std::string ReadFile() {
    std::ifstream in(path_, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  std::string path_;
};

TEST_F(SiteStoreTest, SavesTheTwelveKeysInOrder) {
  SiteStore store(path_);
  SiteParams p;
  p.host = "ftp.example.com";
  p.port = 2121;
  p.user = "bob";
  p.password = "pw";
  p.remotePath = "/pub";
  p.passive = false;
  p.listRecursive = true;
  p.firewallHost = "fw";
  p.firewallUser = "fu";
  p.firewallPassword = "fp";
  p.firewallPort = 1080;
  p.firewallLogonType = 3;
  store.SaveSite("home", p);
  // Saved keys come out in this fixed order, with numbers and flags as decimal text and every line
  // ending in \r\n.
  EXPECT_EQ(ReadFile(),
            "[home]\r\nFtpHost=ftp.example.com\r\nFtpUser=bob\r\nFtpPassword=pw\r\n"
            "FtpRemotePath=/pub\r\nFtpPort=2121\r\nFtpPasv=0\r\nListR=1\r\nFWhost=fw\r\n"
            "FWUsername=fu\r\nFWPassword=fp\r\nFWPort=1080\r\nFWLogontype=3\r\n");
  // Loading "HOME" finds the [home] section, so section names match regardless of case. account
  // was never set and comes back empty.
  SiteParams back = store.LoadSite("HOME");
  EXPECT_EQ(back.host, "ftp.example.com");
  EXPECT_EQ(back.port, 2121);
  EXPECT_EQ(back.user, "bob");
  EXPECT_FALSE(back.passive);
  EXPECT_TRUE(back.listRecursive);
  EXPECT_EQ(back.firewallPort, 1080);
  EXPECT_EQ(back.firewallLogonType, 3);
  EXPECT_EQ(back.account, "");
}

TEST_F(SiteStoreTest, MissingAndOddValuesFallBack) {
  // Section a holds a non-numeric port, a passive flag of -1 (which still reads as on) and ListR
  // 0; section b has only a host.
  WriteFile("[a]\r\nFtpPort=abc\r\nFtpPasv=-1\r\nListR=0\r\n[b]\r\nFtpHost=x\r\n");
  SiteStore store(path_);
  struct Case {
    const char* site;
    int port;
    bool passive;
    bool recursive;
    const char* user;
  } cases[] = {
      {"a", 0, true, false, ""},     // a port that is no number reads as 0
      {"b", 21, true, true, ""},     // missing keys give port 21 and both flags on
      {"none", 21, true, true, ""},  // a missing site gives the defaults, user empty
  };
  for (const Case& c : cases) {
    SiteParams p = store.LoadSite(c.site);
    EXPECT_EQ(p.port, c.port) << c.site;
    EXPECT_EQ(p.passive, c.passive) << c.site;
    EXPECT_EQ(p.listRecursive, c.recursive) << c.site;
    EXPECT_EQ(p.user, c.user) << c.site;
    // The firewall logon type defaults to 0 in all three cases.
    EXPECT_EQ(p.firewallLogonType, 0) << c.site;
  }
}

TEST_F(SiteStoreTest, ATlsSiteKeepsItsWayAndFingerprintAndTurnsPlainAgain) {
  SiteStore store(path_);
  SiteParams p;
  p.host = "h";
  p.security = 2;
  p.trustedFingerprint = "AB:CD";
  store.SaveSite("s", p);
  std::string saved = ReadFile();
  // Security and fingerprint are written right after FWLogontype, the last of the twelve plain
  // keys.
  EXPECT_NE(saved.find("FWLogontype=0\r\nFtpSecurity=2\r\nTlsFingerprint=AB:CD\r\n"),
            std::string::npos)
      << saved;
  SiteParams back = store.LoadSite("s");
  EXPECT_EQ(back.security, 2);
  EXPECT_EQ(back.trustedFingerprint, "AB:CD");
  // Saved plain again: the section is what a plain site's always was.
  p.security = 0;
  p.trustedFingerprint.clear();
  store.SaveSite("s", p);
  // Saving with security 0 and an empty fingerprint removes both keys rather than leaving them
  // empty.
  EXPECT_EQ(ReadFile().find("Tls"), std::string::npos);
  EXPECT_EQ(ReadFile().find("FtpSecurity"), std::string::npos);
  // Values this program does not know read as plain FTP; a fingerprint is stored alone.
  WriteFile("[odd]\r\nFtpSecurity=7\r\n");
  EXPECT_EQ(store.LoadSite("odd").security, 0);
  // SaveFingerprint writes into a section whose security value is unknown, and LoadSite reads the
  // fingerprint back.
  store.SaveFingerprint("odd", "EF:01");
  EXPECT_EQ(store.LoadSite("odd").trustedFingerprint, "EF:01");
  EXPECT_EQ(store.LoadSite("none").security, 0);
}

TEST_F(SiteStoreTest, LongValuesComeBackCutTo259Bytes) {
  std::string host(300, 'h');
  std::string text = "[long]\r\nFtpHost=";
  text += host;
  text += "\r\n";
  WriteFile(text);
  // A 300-byte host comes back as its first 259 bytes.
  EXPECT_EQ(SiteStore(path_).LoadSite("long").host, host.substr(0, 259));
}

TEST_F(SiteStoreTest, NamesInFileOrderAndDeletion) {
  WriteFile("[zeta]\r\nFtpHost=z\r\n[Alpha]\r\nFtpHost=a\r\n[mid]\r\nFtpHost=m\r\n");
  SiteStore store(path_);
  // Names come back in file order, not sorted. Deleting "ALPHA" removes [Alpha], so deletion also
  // ignores case.
  EXPECT_EQ(store.LoadSiteNames(), (std::vector<std::string>{"zeta", "Alpha", "mid"}));
  store.DeleteSite("ALPHA");
  EXPECT_EQ(store.LoadSiteNames(), (std::vector<std::string>{"zeta", "mid"}));
  EXPECT_EQ(store.LoadSite("alpha").host, "");
}

TEST_F(SiteStoreTest, NamesBeyondTheBufferAreDropped) {
  // 400 sections of 99-byte names need 40000 bytes: only those that fit come back, each whole.
  std::string text;
  for (int i = 0; i < 400; ++i) {
    char name[100];
    // Three digits of the index and 96 zeros make each name 99 characters, and the 100-byte buffer
    // holds the terminator.
    std::snprintf(name, sizeof name, "%03d%096d", i, 0);
    text += '[';
    text += name;
    text += "]\r\nFtpHost=x\r\n";
  }
  WriteFile(text);
  std::vector<std::string> names = SiteStore(path_).LoadSiteNames();
  // More than 300 but fewer than 400 names fit, and none is cut short.
  ASSERT_GT(names.size(), 300u);
  ASSERT_LT(names.size(), 400u);
  for (const std::string& name : names) EXPECT_EQ(name.size(), 99u);
  EXPECT_EQ(names.front().substr(0, 3), "000");
}

// On failure the output keeps -99, so ParseDecimalInt must leave it unwritten. Spaces around the
// number and a leading sign are accepted. A space after the sign, trailing letters, empty text and
// values above 2147483647 are not.
TEST(ParseDecimalInt, Table) {
  struct Case {
    const char* text;
    bool ok;
    int value;
  } cases[] = {{"21", true, 21},         {" 2121 ", true, 2121},
               {"-5", true, -5},         {"+7", true, 7},
               {"", false, 0},           {"abc", false, 0},
               {"12a", false, 0},        {"2147483647", true, 2147483647},
               {"2147483648", false, 0}, {"- 1", false, 0}};
  for (const Case& c : cases) {
    int value = -99;
    EXPECT_EQ(ParseDecimalInt(c.text, &value), c.ok) << c.text;
    EXPECT_EQ(value, c.ok ? c.value : -99) << c.text;
  }
}

// Accepted: a drive letter, colon and backslash, then components separated by single backslashes.
// Rejected: a bare drive, a trailing backslash after a name, UNC and forward-slash paths, a
// non-letter drive, components starting with a space or dot or ending with a dot, a tab,
// wildcards, quotes, <, |, a colon and "..".
TEST(FolderPath, Table) {
  struct Case {
    const char* path;
    bool ok;
  } cases[] = {
      {"C:\\", true},      {"c:\\Data", true},    {"Z:\\a b\\c.d", true},
      {"C:", false},       {"C:\\Data\\", false}, {"\\\\server\\share", false},
      {"1:\\x", false},    {"C:/Data", false},    {"C:\\a\\\\b", false},
      {"C:\\ a", false},   {"C:\\a.", false},     {"C:\\.a", false},
      {"C:\\a\t", false},  {"C:\\a*b", false},    {"C:\\a?b", false},
      {"C:\\a\"b", false}, {"C:\\a<b", false},    {"C:\\a|b", false},
      {"C:\\a:b", false},  {"C:\\..", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsWellFormedFolderPath(c.path), c.ok) << c.path;
}

// Texts are compared byte for byte, so the embedded newlines and the trailing space after code 26
// matter. An unlisted code such as 7 gives a generic text that carries the number.
TEST(HyperlinkErrorText, Table) {
  struct Case {
    INT_PTR code;
    const char* text;
  } cases[] = {
      {0, "The operating system is out\nof memory or resources."},
      {2, "The specified file was not found."},
      {26, "A sharing violation occurred. "},
      {31, "There is no application associated\nwith the given filename extension."},
      {32, "The specified dynamic-link library was not found."},
      {7, "Unknown Error (7) occurred."},
  };
  for (const Case& c : cases) EXPECT_EQ(HyperlinkErrorText(c.code), c.text) << c.code;
}

// Port 21 is left out of the name, while other ports, 0 included, are shown. prefix is the length
// of the path without its outer slashes: "/pub/a" gives 5, the length of "pub/a", and "" or "/"
// give 0.
TEST(RemoteRootName, Table) {
  struct Case {
    const char* host;
    int port;
    const char* path;
    const char* root;
    std::size_t prefix;
  } cases[] = {
      {"h", 21, "", "ftp://h", 0},
      {"h", 21, "/", "ftp://h", 0},
      {"h", 2121, "/pub/", "ftp://h:2121/pub", 3},
      {"h", 21, "/pub/a", "ftp://h/pub/a", 5},
      {"h", 0, "pub", "ftp://h:0/pub", 3},
  };
  for (const Case& c : cases) {
    SiteParams site;
    site.host = c.host;
    site.port = c.port;
    site.remotePath = c.path;
    // Set to 99 first so a prefix that is never written fails the check.
    std::size_t prefix = 99;
    EXPECT_EQ(RemoteRootName(site, &prefix), c.root) << c.path;
    EXPECT_EQ(prefix, c.prefix) << c.path;
  }
}

}  // namespace

namespace {

// A rich-edit view like the main dialog's, in a window of its own.
class RunViewTest : public ::testing::Test {
 protected:
  // Loads riched32.dll, which provides the "RICHEDIT" window class. It then makes a visible,
  // read-only 300 by 120 popup view with no parent and attaches the services to it with a null
  // first argument.
  void SetUp() override {
    LoadLibraryA("riched32.dll");
    view_ = CreateWindowExA(0, "RICHEDIT", "",
                            WS_POPUP | WS_VISIBLE | ES_MULTILINE | ES_READONLY | WS_VSCROLL, 0, 0,
                            300, 120, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(view_, nullptr);
    services_.Attach(nullptr, view_);
  }
  void TearDown() override { DestroyWindow(view_); }
  // Index of the top line the view shows; 0 means unscrolled.
  LRESULT FirstVisibleLine() { return SendMessageA(view_, EM_GETFIRSTVISIBLELINE, 0, 0); }

  HWND view_ = nullptr;
  RunView services_;
};

TEST_F(RunViewTest, AppendLogKeepsTheLastLineInView) {
  services_.AppendLog("Connecting server...");
  services_.AppendLog("\r\nline 2");
  // Everything fits: nothing scrolls.
  EXPECT_EQ(FirstVisibleLine(), 0);
  for (int i = 3; i <= 40; ++i) services_.AppendLog(("\r\nline " + std::to_string(i)).c_str());
  // The last line was appended below the bottom each time: the view followed it.
  LRESULT last = SendMessageA(view_, EM_GETLINECOUNT, 0, 0) - 1;
  // 40 lines give line indices 0..39.
  EXPECT_EQ(last, 39);
  // More than 20 lines have scrolled out above the top.
  EXPECT_GT(FirstVisibleLine(), 20);
  POINTL point{};
  // Position of the first character of the last line; lying above the client bottom means the line
  // is shown.
  SendMessageA(view_, EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&point),
               SendMessageA(view_, EM_LINEINDEX, static_cast<WPARAM>(last), 0));
  RECT client;
  GetClientRect(view_, &client);
  EXPECT_LT(point.y, client.bottom);
  // A null text empties the view; the next text starts at the top.
  services_.AppendLog(nullptr);
  services_.AppendLog("again");
  EXPECT_EQ(services_.Text(), "again");
  EXPECT_EQ(FirstVisibleLine(), 0);
}

TEST_F(RunViewTest, ShowFileTextAndShowNameReplaceTheText) {
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  const char report[] = "ftp://h\t(0 folders)\r\n\xA9\xB8\xA9\xA4pub\r\n";
  std::fwrite(report, 1, sizeof report - 1, file);
  services_.AppendLog("old text");
  // The file is still positioned at its end after fwrite, so matching the report needs
  // ShowFileText to read from the start. The old text must be replaced, not kept.
  services_.ShowFileText(file);
  EXPECT_EQ(services_.Text(), report);
  std::fclose(file);
  services_.ShowName("a/b");
  EXPECT_EQ(services_.Text(), "a/b");
  services_.ShowName(nullptr);
  EXPECT_EQ(services_.Text(), "");
}

TEST_F(RunViewTest, ShowFileTextKeepsEveryCharacterOfALongReport) {
  // Lines of odd and even lengths, so that double-byte characters straddle the blocks in
  // which the control takes the text.
  std::string report;
  // 3000 lines with numbers of varying length make a report of about 60 kilobytes.
  for (int i = 0; i < 3000; ++i)
    report +=
        "\xA9\xA6\xA1\xA1\xA9\xC0\xA9\xA4"
        "file" +
        std::to_string(i * 7) + "\t\xD6\xD0\r\n";
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  std::fwrite(report.data(), 1, report.size(), file);
  services_.AppendLog("old text");
  services_.ShowFileText(file);
  std::fclose(file);
  // Compared with == so a mismatch does not print both long strings.
  EXPECT_TRUE(services_.Text() == report);
  // As after one stream-in of the whole text: caret at the start, first line at the top,
  // nothing to undo.
  CHARRANGE selection{-1, -1};
  SendMessageA(view_, EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&selection));
  EXPECT_EQ(selection.cpMin, 0);
  EXPECT_EQ(selection.cpMax, 0);
  EXPECT_EQ(FirstVisibleLine(), 0);
  EXPECT_EQ(SendMessageA(view_, EM_CANUNDO, 0, 0), 0);
}

// The pixels of a window as the screen shows it, frame and scroll bar included.
std::string ScreenPixels(HWND window) {
  RECT rect;
  GetWindowRect(window, &rect);
  int width = rect.right - rect.left;
  int height = rect.bottom - rect.top;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
  HGDIOBJ old = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY);
  // The bitmap is deselected first because GetDIBits requires that it not be selected into a
  // device context.
  SelectObject(memory, old);
  BITMAPINFO info{};
  // A negative height asks for top-down rows, and 32 bits per pixel fill width * height * 4 bytes.
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  std::string pixels(static_cast<std::size_t>(width) * height * 4, '\0');
  GetDIBits(memory, bitmap, 0, height, pixels.data(), &info, DIB_RGB_COLORS);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return pixels;
}

// EDITSTREAM callback: hands the control up to want bytes, removes them from the string and
// returns 0 to go on. Once the string is empty it reports 0 bytes, which ends the stream.
DWORD CALLBACK ReadWhole(DWORD_PTR cookie, LPBYTE buffer, LONG want, LONG* got) {
  auto* text = reinterpret_cast<std::string*>(cookie);
  *got = static_cast<LONG>(text->copy(reinterpret_cast<char*>(buffer), want));
  text->erase(0, static_cast<std::size_t>(*got));
  return 0;
}

TEST(RunViewLook, ALongReportLooksAsAfterOneStreamIn) {
  LoadLibraryA("riched32.dll");
  // Two views side by side in one window, as the dialog holds its view: one filled by the
  // view's services, the other by one stream-in of the same text.
  HWND frame = CreateWindowExA(0, "STATIC", "", WS_POPUP | WS_VISIBLE, 0, 0, 620, 140, nullptr,
                               nullptr, GetModuleHandleA(nullptr), nullptr);
  ASSERT_NE(frame, nullptr);
  auto child = [frame](int left) {
    return CreateWindowExA(0, "RICHEDIT", "",
                           WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL |
                               WS_VSCROLL | WS_BORDER,
                           left, 10, 300, 120, frame, nullptr, GetModuleHandleA(nullptr), nullptr);
  };
  HWND filled = child(5);
  HWND plain = child(315);
  std::string report;
  // 400 lines are far more than a 120-pixel view shows, so the scroll bars come into play.
  for (int i = 0; i < 400; ++i) report += "|  +-file" + std::to_string(i) + ".dat\t5 bytes\r\n";
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  std::fwrite(report.data(), 1, report.size(), file);
  RunView services;
  services.Attach(nullptr, filled);
  services.ShowFileText(file);
  std::fclose(file);
  std::string text = report;
  EDITSTREAM stream{};
  stream.dwCookie = reinterpret_cast<DWORD_PTR>(&text);
  stream.pfnCallback = ReadWhole;
  SendMessageA(plain, EM_STREAMIN, SF_TEXT, reinterpret_cast<LPARAM>(&stream));
  // Paints both views before their pixels are taken from the screen.
  UpdateWindow(frame);
  // Frame, scroll bar and visible text must match pixel for pixel.
  EXPECT_TRUE(ScreenPixels(filled) == ScreenPixels(plain));
  DestroyWindow(frame);
}

TEST_F(RunViewTest, CancelStateSeenFromOtherThreads) {
  // Reads IsCancelled on a new thread; join finishes that read before the result is returned.
  auto asked = [this] {
    bool seen = false;
    std::thread other([&] { seen = services_.IsCancelled(); });
    other.join();
    return seen;
  };
  EXPECT_FALSE(asked());
  services_.RequestCancel();
  EXPECT_TRUE(asked());
  services_.ResetCancel();
  EXPECT_FALSE(asked());
  // The flag pair must give the same states as RequestCancel and ResetCancel.
  services_.SetCancelFlag();
  EXPECT_TRUE(asked());
  services_.ClearCancelFlag();
  EXPECT_FALSE(asked());
}

TEST_F(RunViewTest, PumpMessagesReturnsAtOnceAndPassesQuitOn) {
  services_.PumpMessages();  // nothing waits: returns
  // A quit followed by an ordinary message puts both in the queue for PumpMessages to meet.
  PostQuitMessage(5);
  PostMessageA(view_, WM_NULL, 0, 0);
  services_.PumpMessages();
  MSG message;
  ASSERT_TRUE(PeekMessageA(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  // A WM_QUIT must remain afterwards, carrying -1 rather than the 5 that was posted.
  EXPECT_EQ(static_cast<int>(message.wParam), -1);
}

}  // namespace
