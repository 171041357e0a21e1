// Creates files that only their owner may read, for settings that can hold
// secrets. The file appears under its name complete or not at all.
#pragma once

#include <windows.h>

class COwnerOnlyFile {
 public:
  // Creates `path` holding `size` bytes of `data` unless it exists already.
  // True when the file exists afterwards.
  static bool Create(const wchar_t* path, const void* data, DWORD size);

 private:
  static bool WriteAll(const wchar_t* path, const void* data, DWORD size);
};
