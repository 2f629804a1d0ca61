#pragma once
// The directory tree of one listed FTP site or local folder, and the listing parser that
// fills it. Children of a folder stand in case-insensitive name order (ASCII letters folded,
// other bytes compared as unsigned values, a prefix before the longer name); among equal
// names the entry added later comes later.
//
// Nodes live in blocks owned by the tree and are released all at once by Clear, so a long
// sibling chain never costs a deep recursion. What only some nodes have is kept in the tree's
// own tables: a folder's total and the bookkeeping of its children in a folder record, date
// texts once each however many entries share them, link targets of a local scan apart.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "lister/tree/dir_node.h"

class RunServices;

class DirTree {
 public:
  DirTree();
  virtual ~DirTree();
  DirTree(const DirTree&) = delete;
  DirTree& operator=(const DirTree&) = delete;

  // Starts a new tree: a root folder named rootName, the parser reset. prefixLength is the
  // number of characters of a recursive listing's header path that name the starting folder
  // (the starting path without its leading and trailing "/"). Returns false, leaving the tree
  // empty, when memory runs out.
  bool Init(std::string_view rootName, std::size_t prefixLength);
  // Releases every node; the tree has no root afterwards.
  void Clear();
  DirNode* Root() const { return root_; }

  // Inserts a new node below parent in name order and returns it; null when parent is null or
  // memory runs out. A parent that was a file becomes a folder.
  DirNode* AddChild(DirNode* parent, std::string_view name, bool isFolder, std::uint64_t size);
  // Gives node its date text and link target (either may be empty: left unknown); false
  // when memory runs out.
  bool SetDetails(DirNode* node, std::string_view date, std::string_view linkTarget);
  // The node below the root named by path (parts separated by "/", and by "\" unless
  // backslashSeparates is false; empty parts skipped; names matched exactly, case included),
  // folders created where missing. A path without parts gives the root; a tree without a
  // root gives null.
  DirNode* FindOrCreatePath(std::string_view path, bool backslashSeparates = true);
  // Takes one listing line without its line break (Unix-style or DOS-style entry, "total"
  // line, blank line or "path:" header); lines it cannot use are ignored.
  void ParseLine(std::string_view line);
  // Takes one line of a machine listing (MLSD: facts, a space, the name) into the folder
  // that ParseLine's last header named; lines it cannot use are ignored.
  void ParseFactsLine(std::string_view line);
  // Marks the names to come as the server's UTF-8 (it announced UTF8), the reports showing
  // them in GBK; prefixLength as for Init, counted in the UTF-8 form of the starting path.
  // Init and ScanLocal clear the mark: names are then bytes taken as GBK.
  void SetNamesUtf8(std::size_t prefixLength);
  bool NamesUtf8() const { return namesUtf8_; }
  // The longest header path (after its leading "/") that ParseLine accepts: the longest
  // folder path that a folder-by-folder walk can put into its LIST command.
  static constexpr std::size_t kMaxHeaderPath = 2036;
  // Whether line has the form of a Unix-style or DOS-style entry: such a line is never a
  // folder header, even when it ends in ":".
  static bool HasEntryForm(std::string_view line);
  // Headers refused since Init for a path longer than kMaxHeaderPath; their entries are
  // missing from the tree.
  std::uint64_t RefusedHeaders() const { return refusedHeaders_; }
  // Fills the total of node and of every folder below it with the sum of the file sizes
  // below (added to what they hold).
  void ComputeTotals(DirNode* node);
  // A folder's total after ComputeTotals; 0 for a file and before.
  double Total(const DirNode& node) const;
  // The date and time as the listing line wrote them ("Jan 01  2004", "01-15-04  10:30AM")
  // or, after a local scan, the last change as "2004-01-15 10:30" in local time; null when
  // unknown.
  const char* Date(const DirNode& node) const;
  // Where a link points, or null. For a link from a listing it points into the node's name,
  // after its " -> ".
  const char* LinkTarget(const DirNode& node) const;

  // Caps the memory the tree's nodes, names and tables may take (bytes; the default is no
  // cap but the system's). Once the cap or the system refuses, AddChild gives null until the
  // next Init / ScanLocal.
  void SetMemoryLimit(std::size_t bytes);
  // True once an entry was lost since Init / ScanLocal because memory ran out.
  bool MemoryExhausted() const { return memoryExhausted_; }
  // Builds the tree of a local folder: the root is "file://" followed by folderPath. Entry
  // names are shown through services->ShowName, and the scan stops early once
  // services->IsCancelled() (services may be null). Returns false only when the root cannot
  // be made.
  bool ScanLocal(std::string_view folderPath, RunServices* services);

  // Nodes created since the last Init / ScanLocal: progress figures for a running listing.
  std::uint64_t FolderCount() const { return folderCount_; }
  std::uint64_t FileCount() const { return fileCount_; }

 private:
  struct Storage;

  struct FolderRecord;

  DirNode* NewNode(std::string_view name, bool isFolder, std::uint64_t size);
  // The record of a folder, made when it has none (a file becomes a folder); null when memory
  // runs out.
  FolderRecord* RecordOf(DirNode* folder);
  DirNode* Exhausted();
  DirNode* FindChild(DirNode* parent, std::string_view name);
  bool LooksLikeEntry(std::string_view line) const;
  void ScanFolder(std::string& path, RunServices* services);

  DirNode* current_ = nullptr;
  DirNode* root_ = nullptr;
  std::unique_ptr<Storage> storage_;
  // Parser state: see ParseLine.
  int listingColumns_ = 0;
  std::size_t prefixLength_ = 0;
  bool headerExpected_ = true;
  bool namesUtf8_ = false;
  std::uint64_t folderCount_ = 0;
  std::uint64_t fileCount_ = 0;
  std::uint64_t refusedHeaders_ = 0;
  std::size_t memoryLimit_ = SIZE_MAX;
  bool memoryExhausted_ = false;
};
