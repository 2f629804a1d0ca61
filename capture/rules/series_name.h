#pragma once
// Continuous saving names its files base + number + extension, the number with at least
// four digits: with the base "screen" and the extension "png", screen0001.png,
// screen0002.png, ... screen9999.png, screen10000.png. Pure text rules, apart from the
// folder search of the saving action.
#include <cstdint>
#include <string>

// True when the name ends in one of the five written types, "bmp", "gif", "jpg", "png" or
// "tif" (its last three characters, without case).
bool HasPictureExtension(const std::string& name);
// Splits the series setting into folder (without the trailing backslash), base name and
// extension: "C:\Shots\screen.jpg" gives "C:\Shots", "screen", "jpg"; a name without one of
// the five known extensions gets "bmp" ("C:\Shots\screen" gives "screen", "bmp"). Without
// a backslash the folder is `programDir` (its trailing backslash dropped). False when the
// name is empty.
bool SplitSeriesPath(const std::string& savePath, const std::string& programDir,
                     std::string* folder, std::string* base, std::string* extension);
// The number of a series file: `fileName` begins with `base` (without case) and the rest
// up to the extension's dot is four or more decimal digits; -1 for any other file.
int64_t SeriesNumber(const std::string& fileName, const std::string& base);
// "<folder>\<base><number, at least 4 digits>.<extension>".
std::string SeriesFileName(const std::string& folder, const std::string& base, int64_t number,
                           const std::string& extension);
