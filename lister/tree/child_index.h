#pragma once
// An ordered index over the children of one big folder, so that inserting out of order and
// looking a child up by its exact name cost O(log n) plus a short move instead of a walk along
// the siblings. The index holds the children in exactly the order of the sibling chain: name
// order, and among equal names the order of insertion (a new node goes after its equals).
// It is a list of sorted runs of at most kRunSize pointers: appending in order fills runs
// whole, so it costs little more than one pointer per child.

#include <cstddef>
#include <string_view>
#include <vector>

#include "lister/tree/dir_node.h"

class ChildIndex {
 public:
  // Indexes the children that folder already has. May throw std::bad_alloc.
  explicit ChildIndex(const DirNode* folder);

  // Records node and returns the child it must follow in the sibling chain, or null when it
  // becomes the first child. May throw std::bad_alloc (the index is then unchanged).
  DirNode* Insert(DirNode* node);
  // The first child whose name equals name exactly, or null.
  DirNode* FindExact(std::string_view name) const;

 private:
  static constexpr std::size_t kRunSize = 512;
  using Run = std::vector<DirNode*>;
  std::vector<Run> runs_;
};
