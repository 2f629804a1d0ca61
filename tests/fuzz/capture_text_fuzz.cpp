// Scrivel's readers of outside text: INI values as an administrator writes them (a monitor
// length among them, turned into a picture resolution), the numbers typed into the tab
// pages' fields, the names found in the continuous-saving folder, and what edit/send is given
// (a Send To entry's display name, Word's list of topics, the send file's name). Input: the
// text to read, then after the first zero byte a base name for the series rules.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "capture/rules/ini_values.h"
#include "capture/rules/monitor_size.h"
#include "capture/rules/number_field.h"
#include "capture/rules/send_rules.h"
#include "capture/rules/series_name.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string input(reinterpret_cast<const char*>(data), size);
  size_t split = input.find('\0');
  std::string text = input.substr(0, split);
  std::string base = split == std::string::npos ? "screen" : input.substr(split + 1);
  base = base.substr(0, base.find('\0'));

  int32_t number = 0;
  ParseIniInteger(text.c_str(), &number);
  float decimal = 0;
  if (ParseIniDecimal(text.c_str(), &decimal)) {
    PictureResolution r = ResolutionFor(1024, 768, decimal, decimal);
    if (r.xPelsPerMeter < 0 || r.yPelsPerMeter < 0) __builtin_trap();
  }
  IntegerField field = ReadIntegerField(text.c_str(), 1, 100000);
  if (field.valid && (field.value < 1 || field.value > 100000)) __builtin_trap();
  int32_t quality = QualityWhileTyping(text.c_str());
  if (quality < 1 || quality > 100) __builtin_trap();
  double typed = 0;
  if (!ReadDecimalField(text.c_str(), &typed) && typed != kInvalidDecimal) __builtin_trap();

  char out[260];
  if (ParseIniText(text.c_str(), out, sizeof out) && std::strlen(out) >= sizeof out)
    __builtin_trap();

  std::string folder, name, extension;
  if (SplitSeriesPath(text, "C:\\Prog\\", &folder, &name, &extension) && extension.size() != 3) {
    __builtin_trap();
  }
  int64_t n = SeriesNumber(text, base);
  if (n >= 0) SeriesFileName(folder, base, n + 1, extension.empty() ? "bmp" : extension);

  SendTargetList targets;
  for (int i = 0; i < 40; ++i) targets.AddSendToEntry(i % 2 ? text : base, nullptr, i);
  targets.AddBuiltIns();
  targets.SortByName();
  if (targets.Count() > kSendTargetsMax) __builtin_trap();
  for (size_t i = 0; i < targets.Count(); ++i) {
    if (strnlen(targets.At(i).name, kTargetNameBytes) >= kTargetNameBytes) __builtin_trap();
    if (i > 0 && CompareWithoutCase(targets.At(i - 1).name, targets.At(i).name) > 0)
      __builtin_trap();
  }
  targets.FindWithoutCase(text.c_str());
  WordNeedsNewDocument(input.data(), input.size());
  char sendName[kTargetNameBytes] = {};
  std::memcpy(sendName, text.data(), std::min(text.size(), sizeof sendName - 1));
  EnsureSendExtension(sendName, sizeof sendName);
  if (strnlen(sendName, sizeof sendName) >= sizeof sendName) __builtin_trap();
  InsertPictureCommand(EditorParameters(SendFilePath(sendName, "C:\\Temp\\")));
  return 0;
}
