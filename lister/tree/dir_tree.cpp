/*
 * Holds a listed tree and all of its memory. Nodes, names, folder records and date texts come from
 * blocks owned by one Storage, and every block is charged against a byte cap. AddChild keeps each
 * folder's children in name order: it appends in the usual in-order case, walks a short chain
 * otherwise, and uses a ChildIndex for larger folders. A folder's extra data sits in a
 * FolderRecord whose number is stored in the node's detail. Once an allocation or the cap fails,
 * the tree takes no more entries until Clear or Init. Totals read 0 until ComputeTotals has run.
 */
#include "lister/tree/dir_tree.h"

#include <cstdint>
#include <cstring>
#include <new>
#include <unordered_map>

#include "lister/tree/child_index.h"
#include "lister/tree/name_order.h"

namespace {

// Nodes are taken from blocks of this many.
constexpr std::size_t kNodesPerBlock = 1024;
// Folder records likewise.
constexpr std::size_t kRecordsPerBlock = 1024;
// Names are packed into blocks of this size; a longer name gets a block of its own.
constexpr std::size_t kNameBlockSize = 64 * 1024;
// Up to this many children a folder is searched by walking its siblings, which is cheaper
// than keeping an index; above it the folder gets a ChildIndex.
constexpr std::uint32_t kIndexThreshold = 16;
// The longest name a node holds (its length has 24 bits); listing lines are far shorter.
constexpr std::size_t kMaxNameLength = (1u << 24) - 1;

// The node's own size is what every entry pays: 40 bytes, 32 in the 32-bit program.
static_assert(sizeof(DirNode) <= (sizeof(void*) == 8 ? 40 : 32));

}  // namespace

// Numbered from 1 in the order created. lastChild lets an in-order child be appended without
// walking the chain. total stays 0 until ComputeTotals.
struct DirTree::FolderRecord {
  DirNode* lastChild = nullptr;
  ChildIndex* index = nullptr;
  double total = 0;
  std::uint32_t childCount = 0;
  std::uint32_t date = 0;
};

// Clear replaces this whole object, so every block, index and table is freed at once and all node
// pointers from before become invalid.
struct DirTree::Storage {
  std::size_t limit = SIZE_MAX;
  std::size_t charged = 0;
  std::vector<std::unique_ptr<DirNode[]>> nodeBlocks;
  // Starting at the block size makes the first TakeNode allocate a block.
  std::size_t nodesUsed = kNodesPerBlock;
  std::vector<std::unique_ptr<char[]>> nameBlocks;
  std::size_t nameUsed = 0;
  std::size_t nameCapacity = 0;
  std::vector<std::unique_ptr<FolderRecord[]>> recordBlocks;
  std::uint32_t records = 0;
  std::vector<std::unique_ptr<ChildIndex>> indexes;
  // Date texts by number (from 1), and an open-addressed table of those numbers by text.
  std::vector<const char*> dates;
  // Sized as a power of two so a hash can be masked. A slot holds 0 when empty, otherwise a date
  // number.
  std::vector<std::uint32_t> dateSlots;
  std::unordered_map<const DirNode*, const char*> links;

  // Counts bytes against the cap; false when they do not fit.
  bool Charge(std::size_t bytes) {
    // Comparing against the remaining room means charged plus bytes can never overflow, even with
    // the cap at SIZE_MAX.
    if (bytes > limit - charged) return false;
    charged += bytes;
    return true;
  }

  DirNode* TakeNode() {
    if (nodesUsed == kNodesPerBlock) {
      if (!Charge(sizeof(DirNode) * kNodesPerBlock)) return nullptr;
      std::unique_ptr<DirNode[]> block(new (std::nothrow) DirNode[kNodesPerBlock]);
      if (!block) return nullptr;
      nodeBlocks.push_back(std::move(block));
      nodesUsed = 0;
    }
    // Nodes of a block come out with DirNode's default member values.
    return &nodeBlocks.back()[nodesUsed++];
  }

  std::uint32_t NewRecord() {
    // Records 1 to 1024 live in block 0, 1025 to 2048 in block 1, and so on.
    if (records % kRecordsPerBlock == 0) {
      // Keeps numbers within 32 bits and leaves 0 free to signal failure.
      if (records == UINT32_MAX - kRecordsPerBlock) return 0;
      if (!Charge(sizeof(FolderRecord) * kRecordsPerBlock)) return 0;
      std::unique_ptr<FolderRecord[]> block(new (std::nothrow) FolderRecord[kRecordsPerBlock]);
      if (!block) return 0;
      recordBlocks.push_back(std::move(block));
    }
    return ++records;
  }

  FolderRecord* Record(std::uint32_t number) const {
    // Number 1025 becomes index 1024, which is block 1, slot 0.
    --number;
    return &recordBlocks[number / kRecordsPerBlock][number % kRecordsPerBlock];
  }

  const char* CopyName(std::string_view name) {
    std::size_t needed = name.size() + 1;
    char* text;
    // Names needing more than 16384 bytes with their terminator get an array of their own, so they
    // do not waste most of a packing block.
    if (needed > kNameBlockSize / 4) {
      if (!Charge(needed)) return nullptr;
      std::unique_ptr<char[]> own(new (std::nothrow) char[needed]);
      if (!own) return nullptr;
      text = own.get();
      // Keep the current packing block last so that later short names still fill it.
      nameBlocks.insert(nameBlocks.begin(), std::move(own));
    } else {
      // The unused tail of the old block is left empty.
      if (nameCapacity - nameUsed < needed) {
        if (!Charge(kNameBlockSize)) return nullptr;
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
    // Stored NUL-terminated because LinkTarget searches the name as a C string and Date returns
    // the text as one.
    text[name.size()] = '\0';
    return text;
  }

  static std::size_t Hash(std::string_view text) {
    std::size_t hash = 2166136261u;
    // A multiply-xor hash over the bytes; callers mask it to the table size.
    for (char c : text) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    return hash;
  }

  // The number of a date text, stored the first time it is seen; 0 when memory runs out.
  std::uint32_t DateNumber(std::string_view date) {
    // The table grows once it is half full. This keeps probing short and ensures an empty slot
    // always ends a probe. With 32 dates in 64 slots, it grows to 128 and every number is
    // rehashed.
    if (dates.size() * 2 >= dateSlots.size()) {
      std::size_t size = dateSlots.empty() ? 64 : dateSlots.size() * 2;
      if (!Charge(size * sizeof(std::uint32_t))) return 0;
      std::vector<std::uint32_t> grown(size, 0);
      for (std::uint32_t number = 1; number <= dates.size(); ++number) {
        std::size_t slot = Hash(dates[number - 1]) & (size - 1);
        while (grown[slot]) slot = (slot + 1) & (size - 1);
        grown[slot] = number;
      }
      dateSlots.swap(grown);
    }
    std::size_t mask = dateSlots.size() - 1;
    std::size_t slot = Hash(date) & mask;
    for (; dateSlots[slot]; slot = (slot + 1) & mask) {
      const char* known = dates[dateSlots[slot] - 1];
      // The terminator check stops a stored "Jan 10" from matching the shorter text "Jan 1".
      if (std::strncmp(known, date.data(), date.size()) == 0 && known[date.size()] == '\0') {
        return dateSlots[slot];
      }
    }
    // Date texts share the name blocks and the cap.
    const char* text = CopyName(date);
    if (!text || !Charge(sizeof(const char*))) return 0;
    dates.push_back(text);
    // slot is the empty slot where the probe stopped.
    dateSlots[slot] = static_cast<std::uint32_t>(dates.size());
    return dateSlots[slot];
  }
};

DirTree::DirTree() : storage_(std::make_unique<Storage>()) {}

DirTree::~DirTree() = default;

// The limit is carried into the new storage. Init resets the fields this does not.
void DirTree::Clear() {
  storage_ = std::make_unique<Storage>();
  storage_->limit = memoryLimit_;
  root_ = nullptr;
  current_ = nullptr;
  prefixLength_ = 0;
  folderCount_ = 0;
  fileCount_ = 0;
  refusedHeaders_ = 0;
  memoryExhausted_ = false;
}

void DirTree::SetMemoryLimit(std::size_t bytes) {
  memoryLimit_ = bytes;
  storage_->limit = bytes;
}

// Only the vector growth inside CopyName or TakeNode can throw here; the node and name blocks
// themselves are allocated with nothrow.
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
  namesUtf8_ = false;
  // Zeroed after NewNode counted the root, so the root is not among the folders.
  folderCount_ = 0;
  return root_ != nullptr;
}

void DirTree::SetNamesUtf8(std::size_t prefixLength) {
  namesUtf8_ = true;
  prefixLength_ = prefixLength;
}

DirNode* DirTree::Exhausted() {
  memoryExhausted_ = true;
  return nullptr;
}

DirNode* DirTree::NewNode(std::string_view name, bool isFolder, std::uint64_t size) {
  // Too long for the 24-bit length field. It is refused without marking memory as exhausted, so
  // later entries still go in.
  if (name.size() > kMaxNameLength) return nullptr;
  const char* text = storage_->CopyName(name);
  if (!text) return Exhausted();
  DirNode* node = storage_->TakeNode();
  if (!node) return Exhausted();
  node->name = text;
  node->nameLength = static_cast<std::uint32_t>(name.size());
  node->isFolder = isFolder;
  node->size = size;
  ++(isFolder ? folderCount_ : fileCount_);
  return node;
}

DirTree::FolderRecord* DirTree::RecordOf(DirNode* folder) {
  // A file's detail holds a date number, not a record number, so a file needs a new record.
  if (folder->isFolder && folder->detail) return storage_->Record(folder->detail);
  std::uint32_t number = storage_->NewRecord();
  if (!number) {
    Exhausted();
    return nullptr;
  }
  FolderRecord* record = storage_->Record(number);
  // A file keeps its date through becoming a folder.
  if (!folder->isFolder) record->date = folder->detail;
  folder->isFolder = true;
  folder->detail = number;
  return record;
}

DirNode* DirTree::AddChild(DirNode* parent, std::string_view name, bool isFolder,
                           std::uint64_t size) {
  // Once memory ran out the tree takes nothing more, so that it holds the listing up to that
  // point and no scattered later entries.
  if (!parent || memoryExhausted_) return nullptr;
  try {
    // Turns a file parent into a folder with a record.
    FolderRecord* folder = RecordOf(parent);
    if (!folder) return nullptr;
    DirNode* node = NewNode(name, isFolder, size);
    if (!node) return nullptr;
    if (!parent->firstChild) {
      parent->firstChild = node;
      folder->lastChild = node;
      folder->childCount = 1;
      return node;
    }
    DirNode* previous;
    // Using >= places an equal name after its equals, the same order ChildIndex keeps.
    if (CompareNames(name, folder->lastChild->Name()) >= 0) {
      // In order (the usual case for listings and sorted directories): append.
      if (folder->index) folder->index->Insert(node);
      previous = folder->lastChild;
    } else if (folder->index || folder->childCount >= kIndexThreshold) {
      if (!folder->index) {
        storage_->indexes.push_back(std::make_unique<ChildIndex>(parent));
        folder->index = storage_->indexes.back().get();
      }
      previous = folder->index->Insert(node);
    } else {
      // The walk stops at the first child that sorts after name. The node follows the last one
      // before it, or becomes first when there is none.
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
    // A node with no successor has become the new last child.
    if (!node->nextSibling) folder->lastChild = node;
    ++folder->childCount;
    return node;
  } catch (const std::bad_alloc&) {
    return Exhausted();
  }
}

bool DirTree::SetDetails(DirNode* node, std::string_view date, std::string_view linkTarget) {
  if (!node) return false;
  try {
    if (!date.empty()) {
      std::uint32_t number = storage_->DateNumber(date);
      if (!number) {
        Exhausted();
        return false;
      }
      // A folder's date goes into its record, which is created if it does not exist yet.
      if (node->isFolder) {
        FolderRecord* record = RecordOf(node);
        if (!record) return false;
        record->date = number;
      } else {
        node->detail = number;
      }
    }
    if (!linkTarget.empty()) {
      const char* text = storage_->CopyName(linkTarget);
      if (!text) {
        Exhausted();
        return false;
      }
      // Keyed by node address; a second call for the same node replaces the target.
      storage_->links[node] = text;
      node->linkApart = true;
    }
  } catch (const std::bad_alloc&) {
    Exhausted();
    return false;
  }
  return true;
}

double DirTree::Total(const DirNode& node) const {
  return node.isFolder && node.detail ? storage_->Record(node.detail)->total : 0;
}

const char* DirTree::Date(const DirNode& node) const {
  std::uint32_t number =
      node.isFolder ? (node.detail ? storage_->Record(node.detail)->date : 0) : node.detail;
  return number ? storage_->dates[number - 1] : nullptr;
}

const char* DirTree::LinkTarget(const DirNode& node) const {
  if (node.linkInName) {
    // For "a -> b" the target is "b", the text after the four-character arrow.
    const char* arrow = std::strstr(node.name, " -> ");
    return arrow ? arrow + 4 : nullptr;
  }
  if (node.linkApart) {
    auto found = storage_->links.find(&node);
    return found == storage_->links.end() ? nullptr : found->second;
  }
  return nullptr;
}

DirNode* DirTree::FindChild(DirNode* parent, std::string_view name) {
  if (!parent->firstChild) return nullptr;
  // Any parent with children got a record from AddChild, so detail is a valid number.
  FolderRecord* folder = storage_->Record(parent->detail);
  // Unlike AddChild, which builds an index at 16 children, lookups build one only above 16. Later
  // lookups and out-of-order inserts then use it.
  if (!folder->index && folder->childCount > kIndexThreshold) {
    storage_->indexes.push_back(std::make_unique<ChildIndex>(parent));
    folder->index = storage_->indexes.back().get();
  }
  if (folder->index) return folder->index->FindExact(name);
  for (DirNode* child = parent->firstChild; child; child = child->nextSibling) {
    // Without an index, only exact byte equality counts.
    if (name == child->Name()) return child;
  }
  return nullptr;
}

// Walks the path from the root, reusing existing children and creating missing parts as folders of
// size 0. It returns null when memory runs out. Empty parts are skipped, so "/pub//a" resolves
// like "pub/a".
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
    // An existing file of that name is followed as it is; adding a child under it later turns it
    // into a folder.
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
      // A folder without children may have no record, and its total stays 0.
      if (!folder->firstChild) continue;
      // Its sub-folders were popped earlier, so their totals are already final when they are added
      // here.
      double& total = storage_->Record(folder->detail)->total;
      for (child = folder->firstChild; child; child = child->nextSibling) {
        total += child->isFolder ? Total(*child) : static_cast<double>(child->size);
      }
    }
  } catch (const std::bad_alloc&) {
    // The totals of the folders not reached stay 0.
  }
}
