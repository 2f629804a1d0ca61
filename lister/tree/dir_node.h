#pragma once
// One entry of a listed site or local folder: a file or a folder with its children.

#include <cstdint>

class ChildIndex;

struct DirNode {
  // The entry's name as the server or file system gave it (GBK bytes on Windows); for the
  // root, the root name. NUL-terminated, owned by the DirTree.
  const char* name = nullptr;
  bool isFolder = false;
  DirNode* firstChild = nullptr;
  DirNode* nextSibling = nullptr;
  // A file's size in bytes; a folder keeps the size written in its Unix listing line, or 0.
  std::uint64_t size = 0;
  // For a folder, the sum of the sizes of every file below it (ComputeTotals); 0 for files.
  double total = 0;

  // Kept by DirTree so that inserting and looking up children stays cheap in big folders;
  // readers walk firstChild / nextSibling and never need these.
  DirNode* lastChild = nullptr;
  ChildIndex* index = nullptr;
  std::uint32_t childCount = 0;
};
