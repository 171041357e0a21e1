// Conversions between CString and narrow texts, URL parameter coding,
// splitting and file-name helpers around the fleet data.
#pragma once

#include <afx.h>
#include <atlstr.h>

#include <vector>

CString AnsiToCString(const char* text);
CStringA CStringWToA(const CString& text);
CString Utf8ToCString(const char* text);
CStringA CStringToUtf8(const CString& text);

CStringA PercentEncode(const char* bytes);
CStringA PercentDecode(const char* text);

void SplitCString(const CString& text, wchar_t separator, std::vector<CString>& out);
// Stores at most `capacity` numbers; returns how many were stored.
int ParseNumberList(const CString& text, const wchar_t* separators, int* out, int capacity);

CString GetSafeFileName(const CString& path);
// A file or folder path as the operator should read it: the folder it names on
// this computer. Stored and passed paths keep their own form.
CString DisplayPath(const CString& path);
// One folder or file name from outside data: no separators, no reserved
// characters, never "." or "..".
CString MakeSafePathComponent(const CString& name);
int GetFileLength(const CString& path, unsigned& length);
int CreateFolderIfMissing(const wchar_t* path);
