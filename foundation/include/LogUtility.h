// Program folder, executable name, folder and clock helpers of the run log,
// used throughout the program.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

// The executable's folder with a trailing backslash; computed once.
const wchar_t* GetModuleFolder();
// The executable's file name without its extension; computed once.
const wchar_t* GetExeName();

// True when the path already exists; otherwise creates it and its missing
// parents and returns false.
bool CreateDirectoryTree(const wchar_t* path);

struct FolderFileEntry {
  wchar_t szPath[MAX_PATH];
  int32_t nSize;
  uint16_t wDosDate;
  uint16_t wDosTime;
};

// The files (not folders) of a folder ending with a backslash, oldest first,
// and the sum of their sizes.
void ListFolderFiles(const wchar_t* folder, std::vector<FolderFileEntry>& entries, int64_t& total);
// Deletes the oldest files until the folder holds less than the budget.
void PruneFolderToSize(const wchar_t* folder, int megabytes);

// Upper-case hex pairs, cut to what fits and terminated; a negative capacity
// writes nothing.
void HexToText(wchar_t* out, int capacity, const uint8_t* data, int length);

uint64_t xGetTickCount64();
// True when at least `period` ms have passed since `since`; false when
// `since` lies in the future.
bool xTickElapsed(uint64_t since, uint64_t period);
