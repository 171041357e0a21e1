// Opening of the library's log and the clean-up of old log files.
#pragma once

#include <string>

// Opens the log under folder (the program's "Log\" folder when empty) with the
// base file name, after deleting log files older than three days.
void InitZonvexLog(const std::wstring& folder, const std::wstring& fileName);

// Deletes files below folder older than days whose name contains namePattern
// and whose extension is extension (either may be empty: no test). With
// removeEmptied, folders left empty are removed.
void PruneZonvexLogs(const std::wstring& folder, int days, const std::wstring& extension,
                     const std::wstring& namePattern, bool recurse, bool removeEmptied);
