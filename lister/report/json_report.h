#pragma once
// The whole tree as one UTF-8 JSON document, for scripts. Names, dates and link targets are
// turned from GBK into UTF-8 (bytes that are not valid GBK kept as the text \xHH). Shape:
//
//   {"root":{"name":"ftp://host/pub","type":"folder","size":0,"date":null,"link":null,
//            "total":5000,"children":[
//     {"name":"latest","type":"file","size":4,"date":"Jan 01  2004","link":"docs"},
//     ...]},
//    "totals":{"folders":2,"files":3,"bytes":5000}}
//
// Folders carry "total" (bytes of every file below) and "children" in the tree's order;
// files carry neither. A link from a listing is named without its " -> target" part.
// "totals" counts every folder and file below the root. One node per line.

#include "lister/report/report_file.h"

class DirTree;
class RunServices;

void WriteJson(const DirTree& tree, ReportFile& out, RunServices* services);
