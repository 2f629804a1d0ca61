/*
 * Builds a run's root name from host, port and path, and for servers of UTF-8 names turns the
 * starting path from GBK into UTF-8 and tells the tree the prefix length.
 */
#include "lister/ftp/root_name.h"

#include "lister/tree/dir_tree.h"
#include "lister/tree/text_coding.h"

std::string FtpRootName(const std::string& host, int port, const std::string& path,
                        std::size_t* prefixLength) {
  std::string name = "ftp://";
  // An IPv6 address is bracketed, so that its colons do not read as the port's.
  bool bare = host.find(':') != std::string::npos && host.front() != '[';
  if (bare) name += '[';
  name += host;
  if (bare) name += ']';
  if (port != 21) {
    name += ':';
    name += std::to_string(port);
  }
  *prefixLength = 0;
  if (path.empty()) return name;
  // The prefix length is the path without its leading and trailing slash: "/pub/" gives 5, then 4,
  // then 3, and "/" gives 0.
  std::size_t length = path.size();
  if (path.back() == '/') --length;
  if (path.front() == '/' && length > 0) --length;
  *prefixLength = length;
  if (path.front() != '/') name += '/';
  name += path;
  if (name.back() == '/') name.pop_back();
  return name;
}

std::string ServerPath(const std::string& path, bool namesUtf8, DirTree& tree) {
  if (!namesUtf8) return path;
  std::string converted = GbkToUtf8Text(path);
  std::size_t prefixLength = 0;
  // Called only for the prefix length, measured on the UTF-8 text, whose byte count can differ
  // from the GBK path's.
  FtpRootName("", 21, converted, &prefixLength);
  tree.SetNamesUtf8(prefixLength);
  return converted;
}
