// Mapping of Windows paths onto the Linux file system. Only the stand-in
// layers use this; the system's own code passes Windows-style paths.
#pragma once

#include <string>

namespace qw {

// The program folder: $QORVI_PROGRAM_DIR when set, else the executable's folder.
// No trailing separator.
const std::string& ProgramFolder();

// Root under which drive-letter paths live: "X:\a\b" maps to <root>/x/a/b.
// $QORVI_STORAGE_ROOT when set, else ~/.local/share/qorvi/drives.
std::string StorageRoot();

// Converts a Windows-style path (either separator, drive letters, relative to
// the working folder) to a native path. When the path does not exist as
// written, each missing component is matched case-insensitively against what
// exists, so "LOG.INI" finds "log.ini".
std::string ToNativePath(const std::wstring& path);
std::string ToNativePath(const std::string& utf8Path);

// UTF-8 <-> wide, for file names and other native strings.
std::string WideToUtf8(const std::wstring& text);
std::wstring Utf8ToWide(const std::string& text);

}  // namespace qw
