// The settings store against the real registry of the Wine prefix: defaults, the stored
// types, the ForceDefault rule, the INI reading rules, the auto-start entry and values out
// of range. Every test starts without the Scrivel key.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "capture/base/settings.h"

namespace {

// Each test starts with the settings key deleted and no INI file in a temporary subfolder.
// TearDown removes both again, along with the kInstanceValue value under the Run key.
class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegDeleteTreeA(HKEY_CURRENT_USER, kSettingsKey);
    char temp[MAX_PATH];
    GetTempPathA(sizeof temp, temp);
    folder_ = std::string(temp) + "scrivel_settings_test\\";
    // The result is not checked, so a folder left by an earlier run is reused.
    CreateDirectoryA(folder_.c_str(), nullptr);
    iniPath_ = folder_ + "Scrivel.ini";
    // A leftover INI would otherwise feed its values into tests that expect none.
    DeleteFileA(iniPath_.c_str());
  }
  void TearDown() override {
    DeleteFileA(iniPath_.c_str());
    RemoveDirectoryA(folder_.c_str());
    RegDeleteTreeA(HKEY_CURRENT_USER, kSettingsKey);
    HKEY run;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kRunKey, 0, KEY_ALL_ACCESS, &run) == ERROR_SUCCESS) {
      RegDeleteValueA(run, kInstanceValue);
      RegCloseKey(run);
    }
  }

  // The INI text is GBK: the section names are compiled to GBK bytes.
  void WriteIni(const std::string& options, const char* force = nullptr) {
    std::string text;
    // Without a force text the mode section is left out altogether; this is the "file without the
    // key" case of ForceDefault.
    if (force) text += std::string("[模式]\r\nForceDefault=") + force + "\r\n";
    text += "[选项]\r\n" + options;
    HANDLE file = CreateFileA(iniPath_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(file);
  }

  // Moves the INI file's last-write time, as an administrator's edit would.
  void TouchIni(int64_t seconds) {
    HANDLE file = CreateFileA(iniPath_.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    FILETIME time;
    GetFileTime(file, nullptr, nullptr, &time);
    ULARGE_INTEGER t{{time.dwLowDateTime, time.dwHighDateTime}};
    t.QuadPart += static_cast<uint64_t>(seconds) * 10000000u;
    time = {t.LowPart, t.HighPart};
    SetFileTime(file, nullptr, nullptr, &time);
    CloseHandle(file);
  }

  // The instance handle that LoadSettings hands back is dropped here;
  // SavedValuesHaveTheirTypesAndComeBack reads it directly.
  CaptureSettings Load() {
    CaptureSettings settings;
    HWND instance = nullptr;
    LoadSettings(&settings, iniPath_.c_str(), &instance);
    return settings;
  }

  static void SetDword(const char* name, DWORD value) {
    HKEY key;
    // A failing ASSERT in this helper returns only from the helper, and the calling test goes on.
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
    RegCloseKey(key);
  }

  // The first query has no buffer and only gets the size; the second reads the data. It returns
  // false when the key or the value is missing, which the auto-start test uses to see a deleted
  // entry.
  static bool Query(HKEY root, const char* path, const char* name, DWORD* type,
                    std::vector<BYTE>* data) {
    HKEY key;
    if (RegOpenKeyExA(root, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    DWORD size = 0;
    bool ok = RegQueryValueExA(key, name, nullptr, type, nullptr, &size) == ERROR_SUCCESS;
    if (ok) {
      data->resize(size);
      ok = RegQueryValueExA(key, name, nullptr, type, data->data(), &size) == ERROR_SUCCESS;
    }
    RegCloseKey(key);
    return ok;
  }

  std::string folder_;
  std::string iniPath_;
};

TEST_F(SettingsTest, DefaultsWithoutRegistryOrIni) {
  CaptureSettings s = Load();
  EXPECT_EQ(s.AdjustWindowWidth, 440);
  EXPECT_EQ(s.AdjustWindowHeight, 320);
  EXPECT_EQ(s.TrayIcon, 1);
  EXPECT_EQ(s.DefaultAction, 1);
  EXPECT_EQ(s.HotKeyCapture, 0x2C);
  EXPECT_EQ(s.HotKeyScrivel, 0x12C);
  EXPECT_EQ(s.CaptureMode, 1);
  EXPECT_EQ(s.Minutes, 60);
  EXPECT_FLOAT_EQ(s.MonitorWidth, 32.0f);
  EXPECT_FLOAT_EQ(s.MonitorHeight, 24.0f);
  EXPECT_EQ(s.JPGQuality, 75);
  EXPECT_EQ(s.PrintZoom, 100);
  EXPECT_EQ(s.PrintNoClip, 1);
  EXPECT_EQ(s.captureSound, 1);
  EXPECT_STREQ(s.SavePath, "");
  // The missing INI file's time (zero) is stored at once.
  DWORD type = 0;
  std::vector<BYTE> data;
  // LoadSettings writes this value even though nothing was saved.
  ASSERT_TRUE(Query(HKEY_CURRENT_USER, kSettingsKey, "IniFileTime", &type, &data));
  EXPECT_EQ(type, static_cast<DWORD>(REG_BINARY));
  EXPECT_EQ(data, std::vector<BYTE>(8, 0));
}

// Integers are stored as REG_DWORD and decimals as four bytes of REG_BINARY. Texts are stored as
// REG_SZ of 260 bytes however short they are, e.g. the 19-character save path.
TEST_F(SettingsTest, SavedValuesHaveTheirTypesAndComeBack) {
  CaptureSettings saved;
  saved.CaptureMode = 0;
  saved.MonitorWidth = 41.25f;
  saved.JPGQuality = 90;
  std::strcpy(saved.SavePath, "C:\\Shots\\screen.png");
  // Any handle value serves here: it is only written by SaveSettings and compared after
  // LoadSettings hands it back.
  HWND window = reinterpret_cast<HWND>(static_cast<LONG_PTR>(0x10064));
  SaveSettings(saved, "", window);

  struct {
    const char* name;
    DWORD type;
    DWORD size;
  } const cases[] = {{"CaptureMode", REG_DWORD, 4},    {"DefaultAction", REG_DWORD, 4},
                     {"MonitorWidth", REG_BINARY, 4},  {"PrintMarginRight", REG_BINARY, 4},
                     {"SavePath", REG_SZ, 260},        {"PrintPrinterName", REG_SZ, 260},
                     {"PrintLandscape", REG_DWORD, 4}, {"Scrivel Pro", REG_DWORD, 4}};
  for (const auto& c : cases) {
    DWORD type = 0;
    std::vector<BYTE> data;
    ASSERT_TRUE(Query(HKEY_CURRENT_USER, kSettingsKey, c.name, &type, &data)) << c.name;
    EXPECT_EQ(type, c.type) << c.name;
    EXPECT_EQ(data.size(), c.size) << c.name;
  }
  CaptureSettings loaded;
  HWND instance = nullptr;
  LoadSettings(&loaded, iniPath_.c_str(), &instance);
  EXPECT_EQ(loaded.CaptureMode, 0);
  EXPECT_FLOAT_EQ(loaded.MonitorWidth, 41.25f);
  EXPECT_EQ(loaded.JPGQuality, 90);
  EXPECT_STREQ(loaded.SavePath, "C:\\Shots\\screen.png");
  EXPECT_EQ(instance, window);
}

// Each start is one LoadSettings; between starts the user changes JPGQuality to 50 and
// the administrator's file says 80.
struct ForceCase {
  const char* force;  // ForceDefault text, or null for a file without the key
  int firstStart;     // JPGQuality after the first start
  int secondStart;    // ... after a second start with the file unchanged
  int afterTouch;     // ... after a start that follows an edit of the file
};

// Reading the table: with no key or with "0" the INI wins only on the first start. With "1" it
// also wins after the file changes, and with "2" on every start. With "3" or "-1" it never wins,
// so the first start gives the default 75.
TEST_F(SettingsTest, ForceDefaultDecidesWhenTheIniWins) {
  const ForceCase cases[] = {
      {nullptr, 80, 50, 50}, {"0", 80, 50, 50}, {"1", 80, 50, 80},
      {"2", 80, 80, 80},     {"3", 75, 50, 50}, {"-1", 75, 50, 50},
  };
  for (const ForceCase& c : cases) {
    SCOPED_TRACE(c.force ? c.force : "(missing)");
    // The key is cleared per case so that the first Load really finds an empty registry.
    RegDeleteTreeA(HKEY_CURRENT_USER, kSettingsKey);
    WriteIni("JPGQuality=80\r\n", c.force);
    CaptureSettings s = Load();
    EXPECT_EQ(s.JPGQuality, c.firstStart);
    s.JPGQuality = 50;
    SaveSettings(s, "", nullptr);
    EXPECT_EQ(Load().JPGQuality, c.secondStart);
    // Stores 50 again so that the last start begins from the user's value, whatever the second
    // start left; the result then shows only the effect of the file edit.
    SetDword("JPGQuality", 50);
    TouchIni(60);
    EXPECT_EQ(Load().JPGQuality, c.afterTouch);
  }
}

// ForceDefault "2" makes the INI apply on this first start, and each line checks one reading rule.
TEST_F(SettingsTest, IniReadingRules) {
  WriteIni(
      "JPGQuality=80 ; better\r\n"
      "Minutes=15x\r\n"
      "DefaultAction=5\r\n"
      "EditProgram=C:\\Edit\\paint.exe;;  \r\n"
      "SendTarget=#none\r\n"
      "MonitorWidth=33.5\r\n"
      "MonitorHeight=20,5\r\n"
      "PrintMarginTop=1.25;cm\r\n"
      "TrayIcon=0\r\n"
      "AdjustWindowWidth=999\r\n",
      "2");
  CaptureSettings s = Load();
  EXPECT_EQ(s.JPGQuality, 80);
  EXPECT_EQ(s.Minutes, 60);  // "15x" is not a number
  // The INI's 5 is expected back with 0x100 added, while DefaultAction=0 in the next test yields
  // 1.
  EXPECT_EQ(s.DefaultAction, 0x105);
  EXPECT_STREQ(s.EditProgram, "C:\\Edit\\paint.exe");
  EXPECT_STREQ(s.SendTarget, "");  // begins with "#": missing
  EXPECT_FLOAT_EQ(s.MonitorWidth, 33.5f);
  EXPECT_FLOAT_EQ(s.MonitorHeight, 24.0f);  // "20,5" is not a decimal fraction
  EXPECT_FLOAT_EQ(s.PrintMarginTop, 1.25f);
  EXPECT_EQ(s.TrayIcon, 0);
  EXPECT_EQ(s.AdjustWindowWidth, 440);  // not an INI value
}

TEST_F(SettingsTest, DefaultActionZeroMeansSaveAsSwitchedOff) {
  WriteIni("DefaultAction=0\r\n", "2");
  EXPECT_EQ(Load().DefaultAction, 1);
}

// The entry is the given program folder followed by "Scrivel.exe -m". Saving again with AutoStart
// 0 deletes it.
TEST_F(SettingsTest, AutoStartEntryFollowsTheSetting) {
  CaptureSettings s;
  s.AutoStart = 1;
  SaveSettings(s, "C:\\Tools\\", nullptr);
  DWORD type = 0;
  std::vector<BYTE> data;
  ASSERT_TRUE(Query(HKEY_CURRENT_USER, kRunKey, "Scrivel Pro", &type, &data));
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
  const char expected[] = "C:\\Tools\\Scrivel.exe -m";
  // sizeof expected counts the terminating zero, so the stored data must be the text plus exactly
  // one zero byte.
  EXPECT_EQ(std::string(data.begin(), data.end()), std::string(expected, sizeof expected));
  s.AutoStart = 0;
  SaveSettings(s, "C:\\Tools\\", nullptr);
  EXPECT_FALSE(Query(HKEY_CURRENT_USER, kRunKey, "Scrivel Pro", &type, &data));
}

// A pointer to member lets one loop check a different int32_t field per case. For example,
// CaptureMode 7 falls back to 1 but 3 is kept, and DefaultAction 0x107 falls back while 0x006 is
// kept.
TEST_F(SettingsTest, OutOfRangeValuesFallBackToDefaults) {
  struct {
    const char* name;
    DWORD stored;
    int32_t CaptureSettings::*field;
    int32_t expected;
  } const cases[] = {
      {"CaptureMode", 7, &CaptureSettings::CaptureMode, 1},
      {"DefaultColorMode", 9, &CaptureSettings::DefaultColorMode, 0},
      {"MonitorSize", 12, &CaptureSettings::MonitorSize, 0},
      {"JPGQuality", 0, &CaptureSettings::JPGQuality, 75},
      {"DefaultAction", 0x107, &CaptureSettings::DefaultAction, 1},
      {"HotKeyCapture", 0x12345, &CaptureSettings::HotKeyCapture, 0x2C},
      {"PrintPosition", 9, &CaptureSettings::PrintPosition, 0},
      {"Minutes", 0, &CaptureSettings::Minutes, 60},
      // In range: kept.
      {"CaptureMode", 3, &CaptureSettings::CaptureMode, 3},
      {"DefaultAction", 0x006, &CaptureSettings::DefaultAction, 6},
      {"MonitorSize", 8, &CaptureSettings::MonitorSize, 8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The key is cleared per case so that only the one stored value differs from the defaults.
    RegDeleteTreeA(HKEY_CURRENT_USER, kSettingsKey);
    SetDword(c.name, c.stored);
    CaptureSettings s = Load();
    EXPECT_EQ(s.*c.field, c.expected);
  }
  // The same from the INI file.
  RegDeleteTreeA(HKEY_CURRENT_USER, kSettingsKey);
  // ForceDefault "2" lets these INI values apply. -1, 12 and 9 fall back just like the
  // out-of-range registry values.
  WriteIni("CaptureMode=7\r\nDefaultColorMode=-1\r\nMonitorSize=12\r\nDefaultAction=9\r\n", "2");
  CaptureSettings s = Load();
  EXPECT_EQ(s.CaptureMode, 1);
  EXPECT_EQ(s.DefaultColorMode, 0);
  EXPECT_EQ(s.MonitorSize, 0);
  EXPECT_EQ(s.DefaultAction, 1);
}

TEST_F(SettingsTest, ValueTooLargeForItsFieldKeepsTheDefault) {
  HKEY key;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                            &key, nullptr),
            ERROR_SUCCESS);
  // The text with its zero is 21 bytes, more than the four-byte field, so JPGQuality keeps 75.
  const char text[] = "a text, not a number";
  RegSetValueExA(key, "JPGQuality", 0, REG_SZ, reinterpret_cast<const BYTE*>(text), sizeof text);
  const BYTE two[2] = {0x05, 0x00};  // shorter than four bytes: read as 5
  RegSetValueExA(key, "Minutes", 0, REG_BINARY, two, sizeof two);
  RegCloseKey(key);
  CaptureSettings s = Load();
  EXPECT_EQ(s.JPGQuality, 75);
  EXPECT_EQ(s.Minutes, 5);
}

}  // namespace
