/*
 * Checks how DragQueryFileW and DragQueryPoint read CF_HDROP blocks with wide or narrow names, and
 * what they give for short buffers and malformed blocks. MakeDrop builds a block and hands it out
 * as an HDROP, FileAt fetches one name and marks a missing terminator, and DragFinish gives each
 * block back at the end.
 */
#include <gtest/gtest.h>
#include <ole2.h>
#include <shellapi.h>
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// A CF_HDROP block as a file manager builds it.
template <typename Char>
HDROP MakeDrop(const std::vector<std::basic_string<Char>>& files, POINT point = {5, 6}, BOOL nonClient = FALSE) {
  // Each name ends in a zero and one more zero ends the list: "ab" and "c" become a, b, 0, c, 0,
  // 0, six characters.
  std::basic_string<Char> names;
  for (const auto& file : files) names += file + Char(0);
  names += Char(0);
  const size_t bytes = sizeof(DROPFILES) + names.size() * sizeof(Char);
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
  auto* header = static_cast<DROPFILES*>(GlobalLock(block));
  header->pFiles = sizeof(DROPFILES);
  header->pt = point;
  header->fNC = nonClient;
  // Tells the reader of the block which character width the names have; it follows from the
  // template argument.
  header->fWide = sizeof(Char) == sizeof(wchar_t);
  std::memcpy(reinterpret_cast<BYTE*>(header) + sizeof(DROPFILES), names.data(), names.size() * sizeof(Char));
  GlobalUnlock(block);
  return reinterpret_cast<HDROP>(block);
}

std::wstring FileAt(HDROP drop, UINT index, UINT size = MAX_PATH) {
  // The spare cell keeps buffer[copied] in range even when copied equals size, and the # filling
  // shows up where no terminator was written.
  std::vector<wchar_t> buffer(size + 1, L'#');
  const UINT copied = DragQueryFileW(drop, index, buffer.data(), size);
  return std::wstring(buffer.data(), copied) + (size && buffer[copied] == L'\0' ? L"" : L"<unterminated>");
}

TEST(DragQueryFile, CountsAndReturnsWideNames) {
  HDROP drop = MakeDrop<wchar_t>({L"/media/a.mp4", L"/media/b.264"});
  EXPECT_EQ(DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0), 2u);
  EXPECT_EQ(FileAt(drop, 0), L"/media/a.mp4");
  EXPECT_EQ(FileAt(drop, 1), L"/media/b.264");
  // Without a buffer the call returns the length without the terminator: 7 for "/media/" and 5 for
  // "b.264".
  EXPECT_EQ(DragQueryFileW(drop, 1, nullptr, 0), 12u);
  EXPECT_EQ(DragQueryFileW(drop, 2, nullptr, 0), 0u);
  POINT point{};
  EXPECT_TRUE(DragQueryPoint(drop, &point));
  EXPECT_EQ(point.x, 5);
  DragFinish(drop);
}

TEST(DragQueryFile, NarrowNamesAreConverted) {
  HDROP drop = MakeDrop<char>({"C:\\rec\\one.avi", "two.avi"});
  EXPECT_EQ(DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0), 2u);
  EXPECT_EQ(FileAt(drop, 0), L"C:\\rec\\one.avi");
  DragFinish(drop);
}

TEST(DragQueryFile, ShortBufferCutsTheNameAndTerminatesIt) {
  HDROP drop = MakeDrop<wchar_t>({L"abcdef"});
  // The size of 4 includes the terminator, which leaves room for three characters.
  EXPECT_EQ(FileAt(drop, 0, 4), L"abc");
  EXPECT_EQ(DragQueryFileW(drop, 0, nullptr, 0), 6u);
  DragFinish(drop);
}

TEST(DragQueryFile, MalformedBlocksGiveNothing) {
  HDROP empty = MakeDrop<wchar_t>({});
  EXPECT_EQ(DragQueryFileW(empty, 0xFFFFFFFF, nullptr, 0), 0u);
  DragFinish(empty);

  HDROP outside = MakeDrop<wchar_t>({L"x"});
  // Moves the start of the names far beyond the end of the block.
  static_cast<DROPFILES*>(GlobalLock(reinterpret_cast<HGLOBAL>(outside)))->pFiles = 100000;
  GlobalUnlock(reinterpret_cast<HGLOBAL>(outside));
  EXPECT_EQ(DragQueryFileW(outside, 0xFFFFFFFF, nullptr, 0), 0u);
  DragFinish(outside);

  // Names that run to the end of the block without their terminators.
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DROPFILES) + 3 * sizeof(wchar_t));
  auto* header = static_cast<DROPFILES*>(GlobalLock(block));
  header->pFiles = sizeof(DROPFILES);
  header->fWide = TRUE;
  wchar_t* names = reinterpret_cast<wchar_t*>(header + 1);
  names[0] = L'a';
  names[1] = L'b';
  names[2] = L'c';
  GlobalUnlock(block);
  EXPECT_EQ(FileAt(reinterpret_cast<HDROP>(block), 0), L"abc");
  EXPECT_EQ(DragQueryFileW(nullptr, 0xFFFFFFFF, nullptr, 0), 0u);
  DragFinish(reinterpret_cast<HDROP>(block));
}

}  // namespace
