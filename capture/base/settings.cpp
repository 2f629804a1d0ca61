/*
 * Loads and saves CaptureSettings through a table that names each field by its byte offset, so one
 * loop reads the registry, one writes it and one applies the INI file. LoadSettings reads the
 * registry first. It then lays the INI file over those values only when the ForceDefault number
 * and the stored IniFileTime call for it, and ends with ClampSettings, so any out-of-range value
 * falls back to its default. SaveSettings writes every row back with the window handle and keeps
 * the Run entry in step with AutoStart. WriteInstanceHandle stores only the handle, which a later
 * start reads back through LoadSettings.
 */
#include "capture/base/settings.h"

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "capture/rules/ini_values.h"

namespace {

enum class Kind { kNumber, kSingle, kText };

// One stored option: its registry and INI name (the field name, turned into a string by the macros
// below), its form, and its byte offset inside CaptureSettings, which FieldOf uses to reach it.
struct ValueRow {
  const char* name;
  Kind kind;
  size_t offset;
  bool ini;  // the INI file may set it
};

#define NUMBER(field, ini) \
  { #field, Kind::kNumber, offsetof(CaptureSettings, field), ini }
#define SINGLE(field) \
  { #field, Kind::kSingle, offsetof(CaptureSettings, field), true }
#define TEXT_VALUE(field) \
  { #field, Kind::kText, offsetof(CaptureSettings, field), true }

// The registry values in the order they are read and written; the INI file is applied in
// the same order over the rows marked for it.
const ValueRow kValues[] = {
    NUMBER(AdjustWindowWidth, false),
    NUMBER(AdjustWindowHeight, false),
    NUMBER(AdjustWindowMaximized, false),
    NUMBER(DefaultColorMode, true),
    NUMBER(AutoStart, true),
    NUMBER(MouseCursor, true),
    NUMBER(AutoHide, true),
    NUMBER(TrayIcon, true),
    NUMBER(DefaultAction, true),
    NUMBER(HotKeyCapture, true),
    NUMBER(HotKeyScrivel, true),
    NUMBER(CaptureMode, true),
    NUMBER(Timer, true),
    NUMBER(Minutes, true),
    NUMBER(MonitorSize, true),
    SINGLE(MonitorWidth),
    SINGLE(MonitorHeight),
    NUMBER(Units, true),
    TEXT_VALUE(EditProgram),
    TEXT_VALUE(SendTarget),
    TEXT_VALUE(SendFilename),
    TEXT_VALUE(SavePath),
    NUMBER(JPGQuality, true),
    NUMBER(TIFCompression, true),
    TEXT_VALUE(SaveAsDefaultPath),
    NUMBER(PrintSize, true),
    NUMBER(PrintZoom, true),
    NUMBER(PrintPosition, true),
    NUMBER(PrintNoClip, true),
    SINGLE(PrintMarginTop),
    SINGLE(PrintMarginLeft),
    SINGLE(PrintMarginBottom),
    SINGLE(PrintMarginRight),
    TEXT_VALUE(PrintPrinterName),
    NUMBER(PrintLandscape, true),
};

#undef NUMBER
#undef SINGLE
#undef TEXT_VALUE

constexpr char kIniModeSection[] = "模式";
constexpr char kIniOptionSection[] = "选项";
// GetPrivateProfileStringA's buffer, and the default text that marks a missing key.
constexpr DWORD kIniBufferBytes = 4096;
constexpr char kIniMissing[] = "#";

void* FieldOf(CaptureSettings* settings, const ValueRow& row) {
  return reinterpret_cast<char*>(settings) + row.offset;
}

// Numbers and singles are four raw bytes; texts take the full 260 bytes, terminator and padding
// included.
uint32_t RegistryBytes(Kind kind) {
  return kind == Kind::kText ? kSettingTextBytes : 4;
}

// Reads a value of at most `size` bytes whatever its stored type; false (and `out`
// untouched) when it is missing or larger.
bool ReadRaw(HKEY key, const char* name, void* out, uint32_t size) {
  // The value is read through a zeroed local buffer, so a shorter stored value leaves zeros after
  // it. A 5-byte text, for example, fills the field's 260 bytes with the text and zeros, never
  // with what the field held before.
  unsigned char buffer[kSettingTextBytes] = {};
  DWORD got = size;
  if (RegQueryValueExA(key, name, nullptr, nullptr, buffer, &got) != ERROR_SUCCESS) return false;
  std::memcpy(out, buffer, size);
  return true;
}

void ReadRegistryValue(HKEY key, const ValueRow& row, CaptureSettings* settings) {
  void* field = FieldOf(settings, row);
  if (!ReadRaw(key, row.name, field, RegistryBytes(row.kind))) return;
  // A stored text without its zero, such as a binary value or exactly 260 bytes of text, is cut at
  // byte 259 so later string use stays inside the field.
  if (row.kind == Kind::kText) static_cast<char*>(field)[kSettingTextBytes - 1] = '\0';
}

void WriteRegistryValue(HKEY key, const ValueRow& row, const CaptureSettings& settings) {
  const void* field = reinterpret_cast<const char*>(&settings) + row.offset;
  DWORD type = row.kind == Kind::kNumber   ? REG_DWORD
               : row.kind == Kind::kSingle ? REG_BINARY
                                           : REG_SZ;
  // Texts are written as all 260 bytes, the zeros after the string included; singles go as the
  // float's four raw bytes, which ReadRaw reads straight back.
  RegSetValueExA(key, row.name, 0, type, static_cast<const BYTE*>(field), RegistryBytes(row.kind));
}

void ApplyIniValue(const char* iniPath, const ValueRow& row, CaptureSettings* settings) {
  char text[kIniBufferBytes];
  GetPrivateProfileStringA(kIniOptionSection, row.name, kIniMissing, text, sizeof text, iniPath);
  void* field = FieldOf(settings, row);
  switch (row.kind) {
    case Kind::kNumber: {
      int32_t value = 0;
      if (!ParseIniInteger(text, &value)) return;
      // In the INI file a number switches the default action on; 0 means "save as, off".
      if (row.offset == offsetof(CaptureSettings, DefaultAction)) {
        // For example, 3 becomes 0x103 (print, switched on), and 0 becomes 1 with bit 8 clear.
        value = value != 0 ? (value | kDefaultActionOn) : kActionSaveAs;
      }
      *static_cast<int32_t*>(field) = value;
      break;
    }
    case Kind::kSingle:
      ParseIniDecimal(text, static_cast<float*>(field));
      break;
    case Kind::kText:
      ParseIniText(text, static_cast<char*>(field), kSettingTextBytes);
      break;
  }
}

// A missing INI file, or one whose time cannot be read, gives the zero time, which is then
// compared with the stored time like any other.
FILETIME IniFileTime(const char* iniPath) {
  FILETIME time{};
  HANDLE file = CreateFileA(iniPath, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return time;
  if (!GetFileTime(file, nullptr, nullptr, &time)) time = FILETIME{};
  CloseHandle(file);
  return time;
}

HKEY OpenSettingsKey() {
  HKEY key = nullptr;
  char keyClass[] = "Scrivel Pro";
  if (RegCreateKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, keyClass, 0, KEY_ALL_ACCESS, nullptr,
                      &key, nullptr) != ERROR_SUCCESS) {
    return nullptr;
  }
  return key;
}

void ClampNumber(int32_t* value, int32_t low, int32_t high, int32_t fallback) {
  if (*value < low || *value > high) *value = fallback;
}

void ClampLength(float* value, float low, float high, float fallback) {
  // Singles arrive as raw registry bytes or as parsed text, so NaN and infinity are caught before
  // the range test.
  if (!std::isfinite(*value) || *value < low || *value > high) *value = fallback;
}

}  // namespace

// Each checked value outside its range takes the value of a freshly built CaptureSettings; for
// example, a JPGQuality of 0 or 150 becomes 75.
void ClampSettings(CaptureSettings* s) {
  const CaptureSettings defaults;
  ClampNumber(&s->DefaultColorMode, 0, 6, defaults.DefaultColorMode);
  ClampNumber(&s->CaptureMode, 0, 3, defaults.CaptureMode);
  ClampNumber(&s->MonitorSize, 0, kMonitorSizeCount - 1, defaults.MonitorSize);
  ClampNumber(&s->Units, 0, 1, defaults.Units);
  // The low byte is the action (0: none chosen), bit 8 the switch; nothing else.
  if ((s->DefaultAction & ~(kDefaultActionOn | 0xFF)) != 0 || (s->DefaultAction & 0xFF) > 6) {
    s->DefaultAction = defaults.DefaultAction;
  }
  // A hot-key code: a virtual key and the three modifier flags.
  if (s->HotKeyCapture < 0 || s->HotKeyCapture > 0x07FF) s->HotKeyCapture = defaults.HotKeyCapture;
  if (s->HotKeyScrivel < 0 || s->HotKeyScrivel > 0x07FF) s->HotKeyScrivel = defaults.HotKeyScrivel;
  ClampNumber(&s->Minutes, 1, 100000, defaults.Minutes);
  ClampNumber(&s->JPGQuality, 1, 100, defaults.JPGQuality);
  ClampNumber(&s->PrintSize, 0, 2, defaults.PrintSize);
  ClampNumber(&s->PrintZoom, 1, 1000, defaults.PrintZoom);
  ClampNumber(&s->PrintPosition, 0, 8, defaults.PrintPosition);
  ClampNumber(&s->PrintLandscape, 0, 1, defaults.PrintLandscape);
  // Lengths in centimetres: a monitor is at most 10 m wide, a margin at most 1 m.
  ClampLength(&s->MonitorWidth, 0.0f, 1000.0f, defaults.MonitorWidth);
  ClampLength(&s->MonitorHeight, 0.0f, 1000.0f, defaults.MonitorHeight);
  ClampLength(&s->PrintMarginTop, 0.0f, 100.0f, 0.0f);
  ClampLength(&s->PrintMarginLeft, 0.0f, 100.0f, 0.0f);
  ClampLength(&s->PrintMarginBottom, 0.0f, 100.0f, 0.0f);
  ClampLength(&s->PrintMarginRight, 0.0f, 100.0f, 0.0f);
}

// Order matters: the stored IniFileTime is read before the current time replaces it, and the
// registry is read before the INI file so that forced values override it.
void LoadSettings(CaptureSettings* settings, const char* iniPath, HWND* storedInstance) {
  FILETIME iniTime = IniFileTime(iniPath);
  FILETIME storedTime{};
  bool timeMissing = true;
  if (storedInstance) *storedInstance = nullptr;

  if (HKEY key = OpenSettingsKey()) {
    uint32_t handle = 0;
    if (ReadRaw(key, kInstanceValue, &handle, 4) && storedInstance) {
      // Window handles are 32-bit values, sign-extended on 64-bit Windows.
      *storedInstance = reinterpret_cast<HWND>(static_cast<LONG_PTR>(static_cast<int32_t>(handle)));
    }
    for (const ValueRow& row : kValues) ReadRegistryValue(key, row, settings);
    // The stored time is missing when it was never written here, or when the key could not be
    // opened at all; ForceDefault 0 depends on this.
    timeMissing = !ReadRaw(key, "IniFileTime", &storedTime, sizeof storedTime);
    RegSetValueExA(key, "IniFileTime", 0, REG_BINARY, reinterpret_cast<const BYTE*>(&iniTime),
                   sizeof iniTime);
    RegCloseKey(key);
  }

  int32_t force = 0;
  char text[kIniBufferBytes];
  GetPrivateProfileStringA(kIniModeSection, "ForceDefault", kIniMissing, text, sizeof text,
                           iniPath);
  ParseIniInteger(text, &force);
  bool changed = timeMissing || CompareFileTime(&iniTime, &storedTime) != 0;
  // ForceDefault 0 applies the INI file only when no time was stored, 1 whenever its time differs
  // from the stored one, and 2 at every start. For example, with 1 and an INI file untouched since
  // the last start, the times match and the registry values stand. Any other number applies
  // nothing.
  bool apply = (force == 0 && timeMissing) || (force == 1 && changed) || force == 2;
  if (apply) {
    for (const ValueRow& row : kValues) {
      if (row.ini) ApplyIniValue(iniPath, row, settings);
    }
  }
  // Runs whether or not the INI file was applied, since registry values can be out of range too.
  ClampSettings(settings);
}

void SaveSettings(const CaptureSettings& settings, const char* programDir, HWND window) {
  if (HKEY key = OpenSettingsKey()) {
    for (const ValueRow& row : kValues) WriteRegistryValue(key, row, settings);
    // Only the low 32 bits of the handle are kept; LoadSettings sign-extends them back.
    DWORD handle = static_cast<DWORD>(reinterpret_cast<ULONG_PTR>(window));
    RegSetValueExA(key, kInstanceValue, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&handle),
                   sizeof handle);
    RegCloseKey(key);
  }
  HKEY run = nullptr;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, kRunKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &run,
                      nullptr) != ERROR_SUCCESS) {
    return;
  }
  // The Run entry uses the same value name as the instance handle, but under a different key.
  if (settings.AutoStart == 1 && programDir && programDir[0] != '\0') {
    char command[MAX_PATH + 32];
    int length = std::snprintf(command, sizeof command, "%s%s %s", programDir, "Scrivel.exe", "-m");
    // A command that would not fit the buffer of MAX_PATH plus 32 bytes is not written, and any
    // earlier Run entry then stays.
    if (length > 0 && static_cast<size_t>(length) < sizeof command) {
      RegSetValueExA(run, kInstanceValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(command),
                     static_cast<DWORD>(length) + 1);
    }
  } else {
    RegDeleteValueA(run, kInstanceValue);
  }
  RegCloseKey(run);
}

// Stores only the handle and leaves every other value as it is.
void WriteInstanceHandle(HWND window) {
  HKEY key = OpenSettingsKey();
  if (!key) return;
  DWORD handle = static_cast<DWORD>(reinterpret_cast<ULONG_PTR>(window));
  RegSetValueExA(key, kInstanceValue, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&handle),
                 sizeof handle);
  RegCloseKey(key);
}
