#pragma once
// Fills a rich-edit control with the text of an open file, as the view shows a report.

#include <windows.h>

#include <cstdio>

// Replaces the whole text of view with the bytes of file from its current position, as plain
// text; afterwards the caret is at the start and the first line at the top, as after one
// EM_STREAMIN of the whole file.
//
// Two things make the plain stream-in of a long text slower and worse than it needs to be
// under some rich-edit implementations (Wine's, for one):
// - A control whose vertical scroll bar comes and goes lays out every line once for the
//   width without the bar and once more when the bar appears, late in the stream-in. So the
//   first screenfuls go in first, which brings the bar, and the rest follows at their end.
// - Each block the control asks for is converted on its own, and a double-byte character
//   cut at a block's end turns into a question mark. So every block ends on a whole
//   character: a lead byte left at the end waits for the next block.
void FillViewFromFile(HWND view, std::FILE* file);
