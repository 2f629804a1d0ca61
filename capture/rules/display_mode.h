#pragma once
// The colour mode a new capture gets: the DefaultColorMode setting, or for 0 ("原始颜色模式",
// the display's own) the table row whose depth is the display's: 4 bits give 16 colours,
// 8 bits 256 colours, 24 bits true colour; any other depth (16, 32) true colour too.
#include <cstdint>

int32_t ResolveColourMode(int32_t defaultMode, int32_t displayBits);
