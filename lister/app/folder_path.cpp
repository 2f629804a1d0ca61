/*
 * Checks the shape of a local folder path, one backslash-separated component at a time.
 */
#include "lister/app/folder_path.h"

namespace {

bool IsEdgeCharacter(char c) {
  return c == ' ' || c == '\t' || c == '.';
}

bool IsGoodComponent(std::string_view part) {
  if (part.empty() || IsEdgeCharacter(part.front()) || IsEdgeCharacter(part.back())) return false;
  return part.find_first_of("\"*/:<>?\\|") == std::string_view::npos;
}

}  // namespace

bool IsWellFormedFolderPath(std::string_view path) {
  if (path.size() < 3) return false;
  char drive = path[0];
  bool letter = (drive >= 'A' && drive <= 'Z') || (drive >= 'a' && drive <= 'z');
  if (!letter || path[1] != ':' || path[2] != '\\') return false;
  if (path.size() == 3) return true;
  std::string_view rest = path.substr(3);
  // Example "C:\Data\": rest "Data\" passes "Data", then leaves "", which fails as empty. That is
  // how a trailing or doubled backslash is refused.
  for (;;) {
    std::size_t slash = rest.find('\\');
    if (!IsGoodComponent(rest.substr(0, slash))) return false;
    if (slash == std::string_view::npos) return true;
    rest.remove_prefix(slash + 1);
  }
}
