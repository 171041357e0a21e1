/*
 * Checks page-file style sections, which processes and handles share by name. One test creates a
 * section, opens it again by two routes, passes text from one view to another and then follows the
 * backing file in /dev/shm until it disappears. The other covers lookups and sizes that must be
 * refused. The process id in the section's name keeps parallel runs apart.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "win/kernel.h"

namespace {

TEST(FileMappings, NamedSectionIsSharedAndOwnerOnly) {
  const std::wstring name = L"Local\\kernel-test-section-" + std::to_wstring(GetCurrentProcessId());
  HANDLE first = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4100, name.c_str());
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  HANDLE second = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4100, name.c_str());
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  HANDLE opened = OpenFileMappingW(FILE_MAP_ALL_ACCESS, FALSE, name.c_str());
  ASSERT_NE(opened, nullptr);

  auto* writer = static_cast<char*>(MapViewOfFile(first, FILE_MAP_ALL_ACCESS, 0, 0, 0));
  auto* reader = static_cast<char*>(MapViewOfFile(opened, FILE_MAP_READ, 0, 0, 4100));
  ASSERT_NE(writer, nullptr);
  ASSERT_NE(reader, nullptr);
  // The text and its terminator fill bytes 4090 to 4095, inside the 4100 bytes of the section. The
  // flush below starts at the same unaligned address.
  std::strcpy(writer + 4090, "hello");
  EXPECT_TRUE(FlushViewOfFile(writer + 4090, 6));
  EXPECT_STREQ(reader + 4090, "hello");

  struct stat st;
  // The backslash of the section's name appears as %5C, because the name has to become a single
  // file name.
  const std::string shm = "/dev/shm/qorvi-" + std::to_string(::getuid()) + "-Local%5Ckernel-test-section-" +
                          std::to_string(GetCurrentProcessId());
  ASSERT_EQ(::stat(shm.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  EXPECT_TRUE(UnmapViewOfFile(writer));
  EXPECT_FALSE(UnmapViewOfFile(writer));
  EXPECT_TRUE(UnmapViewOfFile(reader));
  CloseHandle(first);
  CloseHandle(second);
  CloseHandle(opened);
  EXPECT_NE(::stat(shm.c_str(), &st), 0) << "the creator removes the section with its last handle";
  EXPECT_EQ(OpenFileMappingW(FILE_MAP_ALL_ACCESS, FALSE, name.c_str()), nullptr);
}

TEST(FileMappings, MissingNamesAndZeroSizesFail) {
  EXPECT_EQ(OpenFileMappingW(FILE_MAP_READ, FALSE, L"kernel-test-no-such-section"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 0, L"kernel-test-empty"), nullptr);
}

}  // namespace
