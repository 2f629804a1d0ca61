#pragma once
// The file types offered by the Save As dialog, also offered when the Save page picks the
// name of the continuous-saving series: pairs of description and pattern, each ending in a
// zero, the list in two.
constexpr char kSaveFilters[] =
    "所有支持的格式       \0*.bmp;*.gif;*.jpg;*.png;*.tif\0"
    "BMP\0*.bmp\0GIF\0*.gif\0JPG\0*.jpg\0PNG\0*.png\0TIF\0*.tif\0";
