#pragma once
// A generated recursive Unix listing, in the order "ls -alR /pub" writes it, of a site with the
// names and dates of a real one: /pub holds `areas` folders, each of them `projectsEach`
// folders of `filesEach` files. The tree and report benches feed it to the parser or write it
// to a file.

#include <cstdio>

struct SiteListingShape {
  int areas;
  int projectsEach;
  int filesEach;
  // A "total" line after the top folder's header, as ls writes it.
  bool totalLine;
  // Each file its own day of March; otherwise every file of March 14.
  bool dayPerFile;
};

// Hands every line, without its line break, to take(const char*).
template <typename Take>
void GenerateSiteListing(const SiteListingShape& shape, Take take) {
  char text[256];
  take("/pub:");
  if (shape.totalLine) take("total 400");
  for (int a = 0; a < shape.areas; ++a) {
    std::snprintf(text, sizeof text,
                  "drwxr-xr-x    2 ftp      ftp          4096 Jan 01  2004 area%03d", a);
    take(text);
  }
  for (int a = 0; a < shape.areas; ++a) {
    take("");
    std::snprintf(text, sizeof text, "/pub/area%03d:", a);
    take(text);
    for (int b = 0; b < shape.projectsEach; ++b) {
      std::snprintf(text, sizeof text,
                    "drwxr-xr-x    2 ftp      ftp          4096 Mar 14 09:%02d Project %04d",
                    b % 60, b);
      take(text);
    }
    for (int b = 0; b < shape.projectsEach; ++b) {
      take("");
      std::snprintf(text, sizeof text, "/pub/area%03d/Project %04d:", a, b);
      take(text);
      for (int f = 0; f < shape.filesEach; ++f) {
        int day = shape.dayPerFile ? 1 + (b + f) % 28 : 14;
        std::snprintf(text, sizeof text,
                      "-rw-r--r--    1 ftp      ftp      %9d Mar %02d  2004 report-%d-%d.txt",
                      (a * 7919 + b * 104729 + f * 31) % 50000000, day, b, f);
        take(text);
      }
    }
  }
}
