#pragma once
// One entry of a listed site or local folder: a file or a folder with its children. Kept to
// 40 bytes (32 in the 32-bit program): what only some entries have (a folder's total and its
// bookkeeping, dates, link targets) lives in the DirTree's own tables, reached through it.

#include <cstdint>
#include <string_view>

struct DirNode {
  // The entry's name as the server or file system gave it (GBK bytes on Windows); for the
  // root, the root name. NUL-terminated, owned by the DirTree.
  const char* name = nullptr;
  DirNode* firstChild = nullptr;
  DirNode* nextSibling = nullptr;
  // A file's size in bytes; a folder keeps the size written in its Unix listing line, or 0.
  std::uint64_t size = 0;
  // The length of name, kept so that comparing names never has to measure them.
  std::uint32_t nameLength : 24 = 0;
  std::uint32_t isFolder : 1 = 0;
  // For a link from a listing, name holds "name -> target" as the reports show it.
  std::uint32_t linkInName : 1 = 0;
  // A link target held by the tree apart from the name (a local scan's link).
  std::uint32_t linkApart : 1 = 0;
  // The DirTree's own: for a folder its record, for a file its date (0: none).
  std::uint32_t detail = 0;

  std::string_view Name() const { return {name, nameLength}; }
};
