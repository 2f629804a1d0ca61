#pragma once
// An ordered index over the children of one big folder, so that inserting out of order and
// looking a child up by its exact name cost O(log n) instead of a walk along the siblings.
// The index holds the children in exactly the order of the sibling chain: name order, and
// among equal names the order of insertion (a multiset inserts at the end of an equal range).

#include <set>
#include <string_view>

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
  struct Less {
    using is_transparent = void;
    bool operator()(const DirNode* a, const DirNode* b) const;
    bool operator()(const DirNode* a, std::string_view b) const;
    bool operator()(std::string_view a, const DirNode* b) const;
  };
  std::multiset<DirNode*, Less> children_;
};
