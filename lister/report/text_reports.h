#pragma once
// The reports of a directory tree, written as bytes into a ReportFile: names as the tree
// holds them (GBK on Windows) apart from the escapes each report needs (name_escapes.h),
// every line ended by CR LF, no header, footer or blank line. No depth of the tree makes a
// writer recurse. Each writer calls services->PumpMessages() once per folder and once per written
// entry (services may be null). The tree must have a root; a tree without one writes nothing.

#include "lister/report/report_file.h"

class DirTree;
class RunServices;

struct TreeReportOptions {
  bool showFiles = true;
  // GBK box-drawing connectors instead of ASCII ones.
  bool useChineseCharacters = true;
  // Folder summaries at the end of folder lines, sizes after file names.
  bool extended = true;
  // The report in UTF-8 instead of GBK, names exactly as a UTF-8 server gave them.
  bool utf8Output = false;
};

// The folders drawn as a tree, each folder's files before its sub-folders:
//   R
//   |   r
//   +---a
//   |   |   x
//   |   +---c
//   +---b
//           y
void WriteTree(const DirTree& tree, const TreeReportOptions& options, ReportFile& out,
               RunServices* services);

// One line per file ("a\tx\t120": folder path below the root, file name, size; "/" as the
// folder of the root's own files) or, with showFiles off, one line per folder ("a/c").
// Control bytes in names are written as visible escapes, as in the tree.
// utf8Output: as TreeReportOptions' for this and the two reports below.
void WriteList(const DirTree& tree, bool showFiles, ReportFile& out, RunServices* services,
               bool utf8Output = false);

// One URL per file or, with showFiles off, per folder: the root name, "/", the entry's path
// below the root ("ftp://host/pub/a/x"). In names, control bytes and "%", "#" and "?" are
// percent-encoded; in the root name control bytes only.
void WriteUrls(const DirTree& tree, bool showFiles, ReportFile& out, RunServices* services,
               bool utf8Output = false);

// A page with one link per file: "<html><body>", then lines
// <br><a href="ftp://host/pub/a/x">ftp://host/pub/a/x</a>, then "</body></html>". The
// address is the URL report's, with "<", ">" and the double quote escaped for HTML; no
// character set is declared: the page holds the names' own bytes.
void WriteHtmlPage(const DirTree& tree, ReportFile& out, RunServices* services,
                   bool utf8Output = false);
