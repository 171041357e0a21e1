// Text conversions, path helpers and small checks of the utility family.
#pragma once

#include <string>

// Conversions never throw. Empty or failed conversions to the ANSI code page
// (and from it) give one blank, as the family's callers expect.
std::wstring xUtf8ToWString(const std::string& text);
std::string xWStringToUtf8(const std::wstring& text);
std::string xWStringToAnsi(const std::wstring& text);
std::wstring xAnsiToWString(const std::string& text);
std::string xUtf8ToAnsi(const std::string& text);

// Paths use backslashes; a bare name is taken beside the executable.
std::wstring xGetFileName(const std::wstring& path);
std::wstring xGetFolderPart(const std::wstring& path);
std::wstring xReplaceExtension(const std::wstring& path, const std::wstring& extension);
bool xFileExists(const std::wstring& path);
bool xFileExistsA(const std::string& path);
bool xFolderExists(const std::wstring& path);
bool xCreateFolderTree(const std::wstring& path);
bool xCreateFolder(const std::wstring& path);
std::wstring xGetTempFolder(const std::wstring& name);

// "message.(code)"; code 0 is the calling thread's last error; empty when the
// system has no text for the code.
std::wstring xFormatErrorText(unsigned long code);

bool xIsIpAddressText(const std::wstring& text);
