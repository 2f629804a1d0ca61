#pragma once
// Shared pieces of the FTP engine's tests: a run's objects and a readable form of a tree.

#include <cstdio>
#include <string>
#include <vector>

#include "lister/ftp/ftp_client.h"
#include "lister/tree/dir_tree.h"
#include "test_services.h"

// One run of the engine as the run handler sets it up.
struct EngineRun {
  EngineRun() : file(std::tmpfile()), client(services) {}
  ~EngineRun() {
    if (file != nullptr) std::fclose(file);
  }
  bool LogonAnonymous(std::uint16_t port) {
    return client.Logon("127.0.0.1", port, "anonymous", "guest", "", "", "", "", 0, 0);
  }
  // The whole listing file, from its start.
  std::string FileText() {
    std::fflush(file);
    std::fseek(file, 0, SEEK_SET);
    std::string text;
    char block[4096];
    std::size_t count;
    while ((count = std::fread(block, 1, sizeof block, file)) > 0) text.append(block, count);
    return text;
  }
  // The run handler's parse of a recursive listing.
  void ParseFile() {
    std::string text = FileText();
    std::size_t start = 0;
    while (start < text.size()) {
      std::size_t end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      std::string line = text.substr(start, end - start);
      while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
      tree.ParseLine(line);
      start = end + 1;
    }
  }

  TestServices services;
  DirTree tree;
  std::FILE* file;
  FtpClient client;
};

// Every node below the root as "path" for folders ("docs/") and "path size" for files,
// in the tree's order.
inline void DescribeTree(const DirNode* node, const std::string& prefix,
                         std::vector<std::string>* out) {
  for (const DirNode* child = node->firstChild; child != nullptr; child = child->nextSibling) {
    std::string path = prefix + child->name;
    if (child->isFolder) {
      out->push_back(path + "/");
      DescribeTree(child, path + "/", out);
    } else {
      out->push_back(path + " " + std::to_string(child->size));
    }
  }
}

inline std::vector<std::string> DescribeTree(const DirTree& tree) {
  std::vector<std::string> out;
  if (tree.Root() != nullptr) DescribeTree(tree.Root(), "", &out);
  return out;
}
