// The local folder scan: builds the tree of a folder on a local disk, folder by folder, each
// folder's entries first and then its sub-folders in name order. Links are listed but never
// followed (see folder_reader_*.cpp). The path being read grows as deep as the tree goes;
// a folder the system cannot open (no access, path too long) stays without entries and is
// named to the runner (FolderMissing), and the scan goes on with the next one.

#include <string>

#include "lister/tree/dir_tree.h"
#include "lister/tree/folder_reader.h"
#include "lister/tree/run_services.h"

namespace {

bool Stopped(RunServices* services) {
  if (!services) return false;
  services->PumpMessages();
  return services->IsCancelled();
}

}  // namespace

bool DirTree::ScanLocal(std::string_view folderPath, RunServices* services) {
  std::string rootName = "file://";
  rootName += folderPath;
  if (!Init(rootName, 0)) return false;
  if (FolderReader::NamesUtf8()) SetNamesUtf8(0);
  folderCount_ = 0;
  std::string path(folderPath);
  if (path.empty() || path.back() != FolderReader::kSeparator) path += FolderReader::kSeparator;
  ScanFolder(path, services);
  return true;
}

void DirTree::ScanFolder(std::string& path, RunServices* services) {
  if (Stopped(services)) return;
  DirNode* folder = current_;
  {
    FolderReader reader;
    if (!reader.Open(path)) {
      if (services && reader.Failure()[0] != '\0')
        services->FolderMissing(path.c_str(), reader.Failure());
      return;
    }
    FolderEntry entry;
    while (reader.Next(&entry)) {
      if (Stopped(services)) break;
      if (entry.name == "." || entry.name == "..") continue;
      if (services) services->ShowName(entry.name.c_str());
      SetDetails(AddChild(folder, entry.name, entry.isFolder, entry.size), entry.date,
                 entry.linkTarget);
    }
  }
  if (Stopped(services)) return;
  std::size_t mark = path.size();
  for (DirNode* child = folder->firstChild; child; child = child->nextSibling) {
    if (!child->isFolder) continue;
    current_ = child;
    path += child->Name();
    path += FolderReader::kSeparator;
    ScanFolder(path, services);
    path.resize(mark);
    if (Stopped(services)) return;
  }
}
