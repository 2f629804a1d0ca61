#pragma once
// Joins texts into one string with a single allocation. Used for command lines and
// progress texts instead of chains of operator+, which GCC 12 misreads at -O3 (false
// -Wrestrict reports in the Windows build).

#include <initializer_list>
#include <string>
#include <string_view>

inline std::string JoinText(std::initializer_list<std::string_view> parts) {
  std::size_t size = 0;
  for (std::string_view part : parts) size += part.size();
  std::string text;
  text.reserve(size);
  for (std::string_view part : parts) text.append(part);
  return text;
}
