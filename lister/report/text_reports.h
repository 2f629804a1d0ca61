#pragma once
// The reports of a directory tree, written as bytes into a ReportFile: names exactly as the
// tree holds them (GBK on Windows), every line ended by CR LF, no header, footer or blank
// line. Each writer calls services->PumpMessages() once per folder and once per written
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
void WriteList(const DirTree& tree, bool showFiles, ReportFile& out, RunServices* services);

// One URL per file or, with showFiles off, per folder: the root name, "/", the entry's path
// below the root ("ftp://host/pub/a/x"). Nothing is percent-encoded.
void WriteUrls(const DirTree& tree, bool showFiles, ReportFile& out, RunServices* services);

// A page with one link per file: "<html><body>", then lines
// <br><a href="ftp://host/pub/a/x">ftp://host/pub/a/x</a>, then "</body></html>". Nothing
// is escaped and no character set is declared: the page holds the names' own bytes.
void WriteHtmlPage(const DirTree& tree, ReportFile& out, RunServices* services);
