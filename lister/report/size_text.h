#pragma once
// Size texts and folder summaries of the extended tree report. Thresholds are powers of ten
// (1000, one million, ...) while divisors are powers of two (1024, 2^20, ...), so 1000 bytes
// already read as "0.98 KB". All texts are ASCII.

#include <cstdint>
#include <string>

struct DirNode;

// An exact byte count: "999 bytes", "0.98 KB", "1.00 MB", "4.00 GB"; no TB step.
std::string FormatBytes(std::uint64_t count);
// A folder's floating-point total: as FormatBytes, with a TB step from 10^12 on.
std::string FormatTotal(double total);
// "\t(F folders, N files, <direct file bytes>, <total> in total.)" for a folder: counts and
// sum over its direct children, total (DirTree::Total) over everything below it.
std::string FolderSummary(const DirNode& folder, double total);
// "\t" followed by FormatBytes of a file's size.
std::string FileSizeText(const DirNode& file);
