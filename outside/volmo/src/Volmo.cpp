#include "volmo.h"

#include <windows.h>

namespace {

constexpr ULONGLONG kMegabyte = 1024ull * 1024ull;

// Free megabytes on drive `letter`, or 0 when it has no folder.
ULONGLONG FreeMegabytes(wchar_t letter) {
  const wchar_t root[] = {letter, L':', L'\\', 0};
  ULARGE_INTEGER available{};
  if (!GetDiskFreeSpaceExW(root, &available, nullptr, nullptr)) return 0;
  return available.QuadPart / kMegabyte;
}

bool IsDriveLetter(int value) { return value >= 'C' && value <= 'Z'; }

}  // namespace

VOLMO_API int VOLMO_GetValidDisk(int /*kind*/, int previous, int* disk) {
  if (disk == nullptr) return VOLMO_ERR;
  const int previousLetter = previous & 0xFFFF;
  if (IsDriveLetter(previousLetter) && FreeMegabytes(static_cast<wchar_t>(previousLetter)) >= VOLMO_MIN_FREE_MB) {
    *disk = previousLetter;
    return VOLMO_OK;
  }
  int best = 'C';
  ULONGLONG bestFree = 0;
  for (wchar_t letter = L'C'; letter <= L'Z'; ++letter) {
    const ULONGLONG free = FreeMegabytes(letter);
    if (free >= VOLMO_MIN_FREE_MB && free > bestFree) {
      best = letter;
      bestFree = free;
    }
  }
  *disk = best;
  return VOLMO_OK;
}
