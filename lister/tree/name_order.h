#pragma once
// The order of names among siblings: bytes compared as unsigned values with the ASCII letters
// A to Z taken as a to z; a name that is the beginning of a longer one comes first.

#include <string_view>

// Negative when a sorts before b, 0 when they are equal apart from ASCII case, else positive.
int CompareNames(std::string_view a, std::string_view b);
