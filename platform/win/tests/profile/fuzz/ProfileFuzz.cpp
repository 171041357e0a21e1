// Feeds arbitrary bytes to the profile-file reader and writer as an INI file,
// through the wide and the ANSI functions.
#include <windows.h>

#include <cstdio>
#include <string>

#include "FuzzScratch.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = FuzzScratch::Path("profile.ini");
  static const std::wstring widePath(path.begin(), path.end());
  if (FILE* file = std::fopen(path.c_str(), "wb")) {
    std::fwrite(data, 1, size, file);
    std::fclose(file);
  }
  wchar_t sections[4096];
  GetPrivateProfileSectionNamesW(sections, 4096, widePath.c_str());
  wchar_t value[260];
  GetPrivateProfileStringW(sections, L"key", L"default", value, 259, widePath.c_str());
  GetPrivateProfileSectionW(sections, sections + 2048, 2048, widePath.c_str());
  GetPrivateProfileIntW(sections, L"n", 7, widePath.c_str());
  WritePrivateProfileStringW(sections[0] ? sections : L"s", L"key", L"value", widePath.c_str());
  WritePrivateProfileStringW(L"s", nullptr, nullptr, widePath.c_str());
  // The ANSI functions convert names and values through the code page.
  char ansiSections[4096];
  GetPrivateProfileSectionNamesA(ansiSections, 4096, path.c_str());
  char ansiValue[260];
  GetPrivateProfileStringA(ansiSections, "key", "default", ansiValue, 259, path.c_str());
  char ansiKeys[2048];
  GetPrivateProfileStringA(ansiSections, nullptr, "", ansiKeys, 2048, path.c_str());
  GetPrivateProfileSectionA(ansiSections, ansiKeys, 2048, path.c_str());
  GetPrivateProfileIntA(ansiSections, ansiValue, 7, path.c_str());
  WritePrivateProfileStringA(ansiSections[0] ? ansiSections : "s", ansiValue, "\xC4\xE3", path.c_str());
  // The next input's bytes replace the file: the writes are done first.
  WritePrivateProfileStringW(nullptr, nullptr, nullptr, widePath.c_str());
  return 0;
}
