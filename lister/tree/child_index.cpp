#include "lister/tree/child_index.h"

#include <iterator>

#include "lister/tree/name_order.h"

bool ChildIndex::Less::operator()(const DirNode* a, const DirNode* b) const {
  return CompareNames(a->Name(), b->Name()) < 0;
}

bool ChildIndex::Less::operator()(const DirNode* a, std::string_view b) const {
  return CompareNames(a->Name(), b) < 0;
}

bool ChildIndex::Less::operator()(std::string_view a, const DirNode* b) const {
  return CompareNames(a, b->Name()) < 0;
}

ChildIndex::ChildIndex(const DirNode* folder) {
  for (DirNode* child = folder->firstChild; child; child = child->nextSibling) {
    children_.insert(children_.end(), child);
  }
}

DirNode* ChildIndex::Insert(DirNode* node) {
  auto placed = children_.insert(node);
  return placed == children_.begin() ? nullptr : *std::prev(placed);
}

DirNode* ChildIndex::FindExact(std::string_view name) const {
  auto [first, last] = children_.equal_range(name);
  for (auto it = first; it != last; ++it) {
    if (name == (*it)->Name()) return *it;
  }
  return nullptr;
}
