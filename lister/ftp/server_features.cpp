/*
 * Scans the lines between a FEAT reply's first and last line for the UTF8 and MLST feature names,
 * comparing each feature line's first word without regard to ASCII case.
 */
#include "lister/ftp/server_features.h"

#include <string_view>

namespace {

bool IsFeature(std::string_view word, std::string_view feature) {
  if (word.size() != feature.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    // Only a to z is folded to capitals, so every name compared against must be written in
    // capitals.
    char c = word[i] >= 'a' && word[i] <= 'z' ? static_cast<char>(word[i] - 'a' + 'A') : word[i];
    if (c != feature[i]) return false;
  }
  return true;
}

}  // namespace

ServerFeatures ReadServerFeatures(const std::vector<std::string>& lines) {
  ServerFeatures features;
  // The first line opens the reply and the last ends it; features stand between them.
  for (std::size_t i = 1; i + 1 < lines.size(); ++i) {
    std::string_view line = lines[i];
    while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // Lines left empty after their carriage returns are stripped are skipped along with other
    // non-feature lines.
    if (line.empty() || line[0] != ' ') continue;
    line.remove_prefix(1);
    std::string_view word = line.substr(0, line.find(' '));
    if (IsFeature(word, "UTF8")) features.utf8 = true;
    if (IsFeature(word, "MLST")) features.machineListing = true;
  }
  return features;
}
