/*
 * Turns a video frame stored in a file into a JPEG in the temp folder, and builds point lists and
 * number lists for other callers. The frame is decoded through a play handle to a temporary
 * bitmap, which is then saved as the JPEG. The bitmap is removed on every path, while the JPEG
 * stays only on success.
 */
#include "PictureHelpers.h"

#include <windows.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <string>

#include "StringHelpers.h"
#include "framix.h"
#include "framix_jpeg.h"
#include "strell.h"

namespace {

constexpr unsigned char kStartCode[4] = {0, 0, 0, 1};
constexpr int kJpegQuality = 90;

// Moves the file position, which ReadWholeFile sets again for itself. A file of fewer than four
// bytes does not match.
bool StartsWithStartCode(FILE* file) {
  unsigned char head[4] = {};
  std::fseek(file, 0, SEEK_SET);
  return std::fread(head, 1, sizeof(head), file) == sizeof(head) && std::equal(head, head + 4, kStartCode);
}

std::vector<char> ReadWholeFile(FILE* file) {
  std::fseek(file, 0, SEEK_END);
  const long size = std::ftell(file);
  // ftell gives -1 on failure, which becomes an empty buffer here.
  std::vector<char> data(size > 0 ? size : 0, 0);
  std::fseek(file, 0, SEEK_SET);
  const size_t read = std::fread(data.data(), 1, data.size(), file);
  data.resize(read);
  return data;
}

std::wstring MakeTempFile(const wchar_t* prefix) {
  wchar_t folder[MAX_PATH + 1] = {};
  GetTempPathW(MAX_PATH, folder);
  wchar_t path[MAX_PATH + 1] = {};
  // With 0 as the number, Windows creates the file to reserve its name, so the caller has to
  // delete it. Only the first three characters of the prefix are used.
  if (GetTempFileNameW(folder, prefix, 0, path) == 0) return std::wstring();
  return path;
}

std::string ToAnsi(const std::wstring& text) {
  char buffer[MAX_PATH * 2 + 1] = {};
  UnicodeToAnsi(text.c_str(), buffer, sizeof(buffer));
  return buffer;
}

// Stands where the program's image object loads the bitmap and saves it as JPEG.
bool SaveBitmapAsJpeg(const std::wstring& bmpPath, const std::wstring& jpegPath) {
  return FramixSaveBmpAsJpeg(bmpPath.c_str(), jpegPath.c_str(), kJpegQuality) != 0;
}

bool DecodeToJpeg(int playHandle, const std::vector<char>& frame, const std::wstring& bmpPath,
                  const std::wstring& jpegPath) {
  if (bmpPath.empty() || jpegPath.empty()) return false;
  if (FRAMIX_IFrameToBMP(playHandle, frame.data(), static_cast<int>(frame.size()), ToAnsi(bmpPath).c_str()) != 0) {
    return false;
  }
  return SaveBitmapAsJpeg(bmpPath, jpegPath);
}

}  // namespace

bool IFrameFileToJpeg(FILE* file, std::wstring& jpegPath) {
  if (!file || !StartsWithStartCode(file)) return false;
  int playHandle = 0;
  FRAMIX_OpenPlayHandle(STRELL_GetDecHandle(0), &playHandle);
  const std::vector<char> frame = ReadWholeFile(file);

  const std::wstring bmpPath = MakeTempFile(L"vekclientbmp1");
  const std::wstring tempJpeg = MakeTempFile(L"vekclientJPGE");
  const bool converted = DecodeToJpeg(playHandle, frame, bmpPath, tempJpeg);
  if (!bmpPath.empty()) DeleteFileW(bmpPath.c_str());
  // On success the caller owns the JPEG and has to delete it; on failure jpegPath keeps its old
  // value.
  if (converted) {
    jpegPath = tempJpeg;
  } else if (!tempJpeg.empty()) {
    DeleteFileW(tempJpeg.c_str());
  }
  FRAMIX_ClosePlayHandle(playHandle);
  return converted;
}

void MakeRectOrPolygonPoints(const std::vector<std::wstring>& xs, const std::vector<std::wstring>& ys,
                             std::vector<tagPointD>& points) {
  points.clear();
  const size_t count = std::min(xs.size(), ys.size());
  auto number = [](const std::wstring& text) { return std::wcstod(text.c_str(), nullptr); };
  // Two points are opposite corners of a rectangle: x 1 and 5 with y 2 and 8 give (1,2), (5,2),
  // (5,8), (1,8). Three or more are taken as they are, and fewer leave the list empty.
  if (count == 2) {
    const double x0 = number(xs[0]), x1 = number(xs[1]);
    const double y0 = number(ys[0]), y1 = number(ys[1]);
    points = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    return;
  }
  if (count < 3) return;
  for (size_t i = 0; i < count; ++i) points.push_back({number(xs[i]), number(ys[i])});
}

// Writes "1,2,3" up to count and stops before a number that does not fit whole. With count 3 and
// size 5, four characters are usable, so the field holds "1,2".
void MakeNumberList(int count, char* field, int size) {
  if (!field || size <= 0) return;
  int length = 0;
  for (int n = 1; n <= count; ++n) {
    // Sixteen characters hold a comma and the ten digits of the largest int.
    char next[16];
    char* end = next;
    if (n > 1) *end++ = ',';
    end = std::to_chars(end, next + sizeof(next), n).ptr;
    const int nextLength = static_cast<int>(end - next);
    if (length + nextLength > size - 1) break;
    std::memcpy(field + length, next, nextLength);
    length += nextLength;
  }
  field[length] = '\0';
}
