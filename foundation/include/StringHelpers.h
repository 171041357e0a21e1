// Text conversions between the ANSI code page, UTF-8 and wide text, number
// parsing with defaults, splitting, replacing and formatting.
#pragma once

#include <string>
#include <vector>

// Utility family over standard strings.
std::wstring xCharToWString(const char* text);
std::wstring xStringToWString(const std::string& text);
std::string xWcharToAnsi(const wchar_t* text);
int xWStrToInt64(const std::wstring& text, int defaultValue);
int xStrToInt64(const std::string& text, int defaultValue);
double xStrToDouble(const std::string& text, double defaultValue);
int xWStringFind(const std::wstring& text, const std::wstring& needle);
void xSplitWString(std::vector<std::wstring>& out, const std::wstring& text, const std::wstring& separator);
void xSplitString(std::vector<std::string>& out, const std::string& text, const std::string& separator);
std::wstring xReplaceAllW(std::wstring& text, const std::wstring& from, const std::wstring& to);
std::string xReplaceAll(std::string& text, const std::string& from, const std::string& to);
std::wstring xFormatW(const wchar_t* format, ...);
std::string xFormatA(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Stores at most min(9, capacity) bytes; returns the count stored.
int xHexToBytes(const char* hex, unsigned char* out, int capacity);
std::string xReadTextFile(const std::string& path);

// Buffer family: null pointers fail with 0. Sizes count characters of the
// output buffer (wide characters or bytes); results include the terminator.
int AnsiToUnicode(const char* text, wchar_t* out, int size);
int Utf8ToUnicode(const char* text, wchar_t* out, int size);
int UnicodeToAnsi(const wchar_t* text, char* out, int size);
int UnicodeToUtf8(const wchar_t* text, char* out, int size);
int AnsiToUtf8(const char* text, char* out, int size);
int Utf8ToAnsi(const char* text, char* out, int size);

// Allocating forms: *out is a malloc'ed buffer the caller frees with free().
int AnsiToUnicodeAlloc(const char* text, wchar_t** out);
int Utf8ToUnicodeAlloc(const char* text, wchar_t** out);
int UnicodeToAnsiAlloc(const wchar_t* text, char** out);
int UnicodeToUtf8Alloc(const wchar_t* text, char** out);
int AnsiToUtf8Alloc(const char* text, char** out);
int Utf8ToAnsiAlloc(const char* text, char** out);

bool IsUtf8(const char* text);
bool IsUtf8BomFile(const char* path);
unsigned char HexNibbleValue(char c);
unsigned char HexPairToByte(const char* twoChars);
std::string UrlDecode(const std::string& text);
// Every byte but 0-9, a-z and A-Z as "%XX" (upper-case hex).
std::string UrlEncodeAnsi(const char* text);
// "%XX" (two hex digits) to its byte; every other byte is copied.
std::string UrlDecodeAnsi(const char* text);
