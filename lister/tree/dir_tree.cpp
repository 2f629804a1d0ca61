#include "lister/tree/dir_tree.h"

#include <cstdint>
#include <cstring>
#include <new>

#include "lister/tree/child_index.h"
#include "lister/tree/name_order.h"

namespace {

// Nodes are taken from blocks of this many; one block is about 80 KB.
constexpr std::size_t kNodesPerBlock = 1024;
// Names are packed into blocks of this size; a longer name gets a block of its own.
constexpr std::size_t kNameBlockSize = 64 * 1024;
// Up to this many children a folder is searched by walking its siblings, which is cheaper
// than keeping an index; above it the folder gets a ChildIndex.
constexpr std::uint32_t kIndexThreshold = 16;

}  // namespace

struct DirTree::Storage {
  std::vector<std::unique_ptr<DirNode[]>> nodeBlocks;
  std::size_t nodesUsed = kNodesPerBlock;
  std::vector<std::unique_ptr<char[]>> nameBlocks;
  std::size_t nameUsed = 0;
  std::size_t nameCapacity = 0;
  std::vector<std::unique_ptr<ChildIndex>> indexes;

  DirNode* TakeNode() {
    if (nodesUsed == kNodesPerBlock) {
      std::unique_ptr<DirNode[]> block(new (std::nothrow) DirNode[kNodesPerBlock]);
      if (!block) return nullptr;
      nodeBlocks.push_back(std::move(block));
      nodesUsed = 0;
    }
    return &nodeBlocks.back()[nodesUsed++];
  }

  const char* CopyName(std::string_view name) {
    std::size_t needed = name.size() + 1;
    char* text;
    if (needed > kNameBlockSize / 4) {
      std::unique_ptr<char[]> own(new (std::nothrow) char[needed]);
      if (!own) return nullptr;
      text = own.get();
      // Keep the current packing block last so that later short names still fill it.
      nameBlocks.insert(nameBlocks.begin(), std::move(own));
    } else {
      if (nameCapacity - nameUsed < needed) {
        std::unique_ptr<char[]> block(new (std::nothrow) char[kNameBlockSize]);
        if (!block) return nullptr;
        nameBlocks.push_back(std::move(block));
        nameUsed = 0;
        nameCapacity = kNameBlockSize;
      }
      text = nameBlocks.back().get() + nameUsed;
      nameUsed += needed;
    }
    if (!name.empty()) std::memcpy(text, name.data(), name.size());
    text[name.size()] = '\0';
    return text;
  }
};

DirTree::DirTree() : storage_(std::make_unique<Storage>()) {}

DirTree::~DirTree() = default;

void DirTree::Clear() {
  storage_ = std::make_unique<Storage>();
  root_ = nullptr;
  current_ = nullptr;
  prefixLength_ = 0;
  folderCount_ = 0;
  fileCount_ = 0;
  refusedHeaders_ = 0;
}

bool DirTree::Init(std::string_view rootName, std::size_t prefixLength) {
  Clear();
  try {
    root_ = NewNode(rootName, true, 0);
  } catch (const std::bad_alloc&) {
    root_ = nullptr;
  }
  current_ = root_;
  listingColumns_ = 0;
  headerExpected_ = true;
  prefixLength_ = prefixLength;
  folderCount_ = 0;
  return root_ != nullptr;
}

DirNode* DirTree::NewNode(std::string_view name, bool isFolder, std::uint64_t size) {
  // Lengths are kept in 32 bits; only a 64-bit build could be handed a longer name.
  if constexpr (sizeof(std::size_t) > sizeof(std::uint32_t)) {
    if (name.size() > UINT32_MAX) return nullptr;
  }
  const char* text = storage_->CopyName(name);
  if (!text) return nullptr;
  DirNode* node = storage_->TakeNode();
  if (!node) return nullptr;
  node->name = text;
  node->nameLength = static_cast<std::uint32_t>(name.size());
  node->isFolder = isFolder;
  node->size = size;
  ++(isFolder ? folderCount_ : fileCount_);
  return node;
}

DirNode* DirTree::AddChild(DirNode* parent, std::string_view name, bool isFolder,
                           std::uint64_t size) {
  if (!parent) return nullptr;
  try {
    DirNode* node = NewNode(name, isFolder, size);
    if (!node) return nullptr;
    if (!parent->firstChild) {
      parent->firstChild = node;
      parent->lastChild = node;
      parent->childCount = 1;
      parent->isFolder = true;
      return node;
    }
    DirNode* previous;
    if (CompareNames(name, parent->lastChild->Name()) >= 0) {
      // In order (the usual case for listings and sorted directories): append.
      if (parent->index) parent->index->Insert(node);
      previous = parent->lastChild;
    } else if (parent->index || parent->childCount >= kIndexThreshold) {
      if (!parent->index) {
        storage_->indexes.push_back(std::make_unique<ChildIndex>(parent));
        parent->index = storage_->indexes.back().get();
      }
      previous = parent->index->Insert(node);
    } else {
      previous = nullptr;
      for (DirNode* child = parent->firstChild; child && CompareNames(child->Name(), name) <= 0;
           child = child->nextSibling) {
        previous = child;
      }
    }
    if (previous) {
      node->nextSibling = previous->nextSibling;
      previous->nextSibling = node;
    } else {
      node->nextSibling = parent->firstChild;
      parent->firstChild = node;
    }
    if (!node->nextSibling) parent->lastChild = node;
    ++parent->childCount;
    return node;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

bool DirTree::SetDetails(DirNode* node, std::string_view date, std::string_view linkTarget) {
  if (!node) return false;
  try {
    if (!date.empty() && !(node->date = storage_->CopyName(date))) return false;
    if (!linkTarget.empty() && !(node->linkTarget = storage_->CopyName(linkTarget))) return false;
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

DirNode* DirTree::FindChild(DirNode* parent, std::string_view name) {
  if (!parent->index && parent->childCount > kIndexThreshold) {
    storage_->indexes.push_back(std::make_unique<ChildIndex>(parent));
    parent->index = storage_->indexes.back().get();
  }
  if (parent->index) return parent->index->FindExact(name);
  for (DirNode* child = parent->firstChild; child; child = child->nextSibling) {
    if (name == child->Name()) return child;
  }
  return nullptr;
}

DirNode* DirTree::FindOrCreatePath(std::string_view path, bool backslashSeparates) {
  DirNode* node = root_;
  std::size_t at = 0;
  while (node && at < path.size()) {
    std::size_t end = path.find_first_of(backslashSeparates ? "/\\" : "/", at);
    if (end == std::string_view::npos) end = path.size();
    std::string_view part = path.substr(at, end - at);
    at = end + 1;
    if (part.empty()) continue;
    DirNode* child;
    try {
      child = FindChild(node, part);
    } catch (const std::bad_alloc&) {
      return nullptr;
    }
    node = child ? child : AddChild(node, part, true, 0);
  }
  return node;
}

void DirTree::ComputeTotals(DirNode* node) {
  if (!node) return;
  // Post-order with a stack of its own: a folder is summed once all its sub-folders are, and
  // no depth of the tree can exhaust the program's stack.
  struct Level {
    DirNode* folder;
    DirNode* next;
  };
  std::vector<Level> stack;
  try {
    stack.push_back({node, node->firstChild});
    while (!stack.empty()) {
      Level& level = stack.back();
      DirNode* child = level.next;
      if (child) {
        level.next = child->nextSibling;
        if (child->isFolder) stack.push_back({child, child->firstChild});
        continue;
      }
      DirNode* folder = level.folder;
      stack.pop_back();
      for (child = folder->firstChild; child; child = child->nextSibling) {
        folder->total += child->isFolder ? child->total : static_cast<double>(child->size);
      }
    }
  } catch (const std::bad_alloc&) {
    // The totals of the folders not reached stay 0.
  }
}
