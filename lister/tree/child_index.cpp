/*
 * Keeps a folder's children as a list of sorted runs and finds where a node belongs by binary
 * search, first over the runs' last names and then inside one run. Insert places a new node after
 * its equals and returns the node that precedes it in the sibling chain. The caller uses that node
 * to link the new node into the chain, so the index and the chain stay in the same order. A full
 * run is split into halves rather than grown.
 */
#include "lister/tree/child_index.h"

#include <algorithm>

#include "lister/tree/name_order.h"

namespace {

// Argument order suited to upper_bound, which asks whether the value sorts before an element.
bool Before(std::string_view name, const DirNode* node) {
  return CompareNames(name, node->Name()) < 0;
}

// Argument order suited to lower_bound, which asks whether an element sorts before the value.
bool After(const DirNode* node, std::string_view name) {
  return CompareNames(node->Name(), name) < 0;
}

}  // namespace

ChildIndex::ChildIndex(const DirNode* folder) {
  for (DirNode* child = folder->firstChild; child; child = child->nextSibling) {
    // Children arrive in chain order, so each run is filled to kRunSize before the next one
    // starts.
    if (runs_.empty() || runs_.back().size() == kRunSize) {
      runs_.emplace_back();
      runs_.back().reserve(kRunSize);
    }
    runs_.back().push_back(child);
  }
}

DirNode* ChildIndex::Insert(DirNode* node) {
  std::string_view name = node->Name();
  if (runs_.empty()) {
    runs_.emplace_back(1, node);
    return nullptr;
  }
  // The first run whose last name sorts after the new one; the new node goes into it, after
  // its equals. None: it goes last.
  auto run = std::upper_bound(runs_.begin(), runs_.end(), name,
                              [](std::string_view n, const Run& r) { return Before(n, r.back()); });
  // When no run ends after the name, the node follows the current last child. A full last run gets
  // a fresh run after it instead of growing.
  if (run == runs_.end()) {
    run = runs_.end() - 1;
    if (run->size() == kRunSize) {
      Run fresh;
      fresh.reserve(kRunSize);
      fresh.push_back(node);
      DirNode* previous = run->back();
      runs_.push_back(std::move(fresh));
      return previous;
    }
    DirNode* previous = run->back();
    run->push_back(node);
    return previous;
  }
  auto at = std::upper_bound(run->begin(), run->end(), name, Before);
  // The predecessor is the element left of the insertion point, or else the last node of the
  // previous run, or null when the node becomes first.
  DirNode* previous = at != run->begin()     ? *(at - 1)
                      : run != runs_.begin() ? (run - 1)->back()
                                             : nullptr;
  if (run->size() < kRunSize) {
    run->insert(at, node);
    return previous;
  }
  // A full run is split in two halves first.
  std::size_t offset = static_cast<std::size_t>(at - run->begin());
  // Both halves are copies built before runs_ changes, so a bad_alloc here leaves the index as it
  // was. With 512 entries and offset 300, the node goes into upper at position 44.
  Run upper(run->begin() + kRunSize / 2, run->end());
  Run lower(run->begin(), run->begin() + kRunSize / 2);
  if (offset <= kRunSize / 2) {
    lower.insert(lower.begin() + static_cast<std::ptrdiff_t>(offset), node);
  } else {
    upper.insert(upper.begin() + static_cast<std::ptrdiff_t>(offset - kRunSize / 2), node);
  }
  std::size_t index = static_cast<std::size_t>(run - runs_.begin());
  runs_.insert(runs_.begin() + static_cast<std::ptrdiff_t>(index) + 1, std::move(upper));
  runs_[index] = std::move(lower);
  return previous;
}

DirNode* ChildIndex::FindExact(std::string_view name) const {
  // The first run whose last name does not sort before name, then along the equal names.
  auto run = std::lower_bound(runs_.begin(), runs_.end(), name,
                              [](const Run& r, std::string_view n) { return After(r.back(), n); });
  for (; run != runs_.end(); ++run) {
    for (auto at = std::lower_bound(run->begin(), run->end(), name, After); at != run->end();
         ++at) {
      // Equal-comparing names can span several runs, so the search runs on until a name sorts
      // differently. A name with different bytes is skipped.
      if (CompareNames((*at)->Name(), name) != 0) return nullptr;
      if ((*at)->Name() == name) return *at;
    }
  }
  return nullptr;
}
