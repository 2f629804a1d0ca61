#pragma once
// The root name of a listing run and the length of the path prefix that the recursive
// listing's folder headers carry: "ftp://" host, ":" port when it is not 21, then the
// remote path with a leading "/" added and a trailing "/" dropped.
//   FtpRootName("host", 21, "pub/", &n) == "ftp://host/pub", n == 3
//   FtpRootName("::1", 2121, "", &n) == "ftp://[::1]:2121"

#include <cstddef>
#include <string>

class DirTree;

std::string FtpRootName(const std::string& host, int port, const std::string& path,
                        std::size_t* prefixLength);

// The starting path as the server takes it: for a server of UTF-8 names (namesUtf8) the
// user's GBK path turned into UTF-8, the tree told that its names are UTF-8.
std::string ServerPath(const std::string& path, bool namesUtf8, DirTree& tree);
