#pragma once
// One entry of a listed site or local folder: a file or a folder with its children.

#include <cstdint>
#include <string_view>

class ChildIndex;

struct DirNode {
  // The entry's name as the server or file system gave it (GBK bytes on Windows); for the
  // root, the root name. NUL-terminated, owned by the DirTree.
  const char* name = nullptr;
  bool isFolder = false;
  // The length of name, kept so that comparing names never has to measure them (it fills
  // the room after isFolder).
  std::uint32_t nameLength = 0;
  DirNode* firstChild = nullptr;
  DirNode* nextSibling = nullptr;
  // A file's size in bytes; a folder keeps the size written in its Unix listing line, or 0.
  std::uint64_t size = 0;
  // For a folder, the sum of the sizes of every file below it (ComputeTotals); 0 for files.
  double total = 0;
  // The date and time as the listing line wrote them ("Jan 01  2004", "01-15-04  10:30AM")
  // or, after a local scan, the last change as "2004-01-15 10:30" in local time; null
  // when unknown. Owned by the DirTree.
  const char* date = nullptr;
  // Where a link points, or null. For a link from a listing, name holds "name -> target" as
  // the reports show it, and linkTarget points at the target within that same text.
  const char* linkTarget = nullptr;

  // Kept by DirTree so that inserting and looking up children stays cheap in big folders;
  // readers walk firstChild / nextSibling and never need these.
  DirNode* lastChild = nullptr;
  ChildIndex* index = nullptr;
  std::uint32_t childCount = 0;

  std::string_view Name() const { return {name, nameLength}; }
};
