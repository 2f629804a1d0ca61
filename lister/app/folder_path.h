#pragma once
// The form a local folder path must have to be listed: a drive letter, ":" and a
// backslash ("C:\" alone names a drive's top folder), then components separated by single
// backslashes, none empty, none beginning or ending with a blank, a TAB or ".", none
// holding any of " * / : < > ? \ |, and no trailing backslash. "C:\Data\2024" passes;
// "C:", "C:\Data\", "\\server\share" and "C:\a. \b" do not.

#include <string_view>

bool IsWellFormedFolderPath(std::string_view path);
