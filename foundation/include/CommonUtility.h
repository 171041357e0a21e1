// Traces, file and folder helpers, program starts and small text helpers on
// plain buffers. Paths are wide texts of at most MAX_PATH characters.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

// Traces: to the debugger output, or time-stamped to standard output.
void DebugTrace(const wchar_t* format, ...);
void DebugTraceA(const char* format, ...);
void ConsoleTrace(const wchar_t* format, ...);
void ConsoleTraceA(const char* format, ...);
void ConsoleTraceHex(const uint8_t* data, int length);
void DebugTraceHex(const uint8_t* data, int length);

// Files and folders.
bool FileExists(const wchar_t* path);
DWORD GetFileSize32(const wchar_t* path);
bool GetFileWriteTime(const wchar_t* path, SYSTEMTIME* localTime);
void GetFileVersionText(const wchar_t* path, wchar_t* out);
void GetExeVersionText(wchar_t* out);
bool CreateEmptyFile(const wchar_t* path);
bool CreateFileOfSize(const wchar_t* path, DWORD bytes);
bool CopyFolder(const wchar_t* destination, const wchar_t* source);
bool DeleteFolder(const wchar_t* path);
void GetAppDataFolder(wchar_t* out);
const wchar_t* GetProgramParentFolder();
void MakeWritableFolder(wchar_t drive, const wchar_t* folderName, wchar_t* path);
void GetModuleIniPath(HMODULE module, wchar_t* out);
void GetModuleOwnIniPath(HMODULE module, wchar_t* out);
void GetModuleIniPathA(HMODULE module, char* out);
void GetModuleOwnIniPathA(HMODULE module, char* out);

// Processes.
bool RunProgram(const wchar_t* application, const wchar_t* commandLine);
bool RestartSelf();
// A new mutex of that name, open to this user only; null when one exists.
HANDLE CreateOpenMutex(const wchar_t* name);
// The process queries see and act on the user's own processes only.
bool IsAnotherInstanceRunning();
bool WaitNoOtherInstance();
bool FindProcessByName(const wchar_t* name, DWORD* processId);
bool GetProcessImagePath(DWORD processId, wchar_t* out);
bool GetProcessUptime(DWORD processId, int* days, int* hours, int* minutes, int* seconds);
bool KillProcessesByPath(const wchar_t* path);
bool TerminateProcessById(DWORD processId);
bool EnableDebugPrivilege();

// Token queries. IsElevationLimited answers false when a query fails.
bool IsUserInAdminGroup();
bool IsRunAsAdmin();
bool IsProcessElevated();
bool IsElevationLimited();

// Text.
void NewGuidText(wchar_t* out);
bool NewGuidTextA(char* out, int size);
int HexDigitValue(wchar_t c);
int HexPairValue(wchar_t high, wchar_t low);
bool IsNumberText(const wchar_t* text);
void ReplaceCharW(wchar_t* text, wchar_t from, wchar_t to);
void ReplaceCharA(char* text, char from, char to);
void ToLowerA(char* text);
void ToUpperA(char* text);
void SplitStringA(const char* text, char separator, std::vector<std::string>& pieces);
void SplitStringW(const wchar_t* text, wchar_t separator, std::vector<std::wstring>& pieces);
