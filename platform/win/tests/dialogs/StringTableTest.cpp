/*
 * Checks LoadStringW against strings registered at run time: the full copy, the copy cut to the
 * buffer, the pointer lent for a zero size, and the failures.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include "qw/Resources.h"

namespace {

constexpr UINT kGreeting = 64001;
constexpr UINT kMissing = 64002;

TEST(LoadString, CopiesCutsAndLendsRegisteredStrings) {
  qw::RegisterString(kGreeting, L"Hello, operator");

  wchar_t whole[32] = {};
  EXPECT_EQ(LoadStringW(nullptr, kGreeting, whole, 32), 15);
  EXPECT_STREQ(whole, L"Hello, operator");

  wchar_t cut[6] = {L'x', L'x', L'x', L'x', L'x', L'x'};
  EXPECT_EQ(LoadStringW(nullptr, kGreeting, cut, 6), 5) << "cut to the buffer, with room for the terminator";
  EXPECT_STREQ(cut, L"Hello");

  // A size of 0 stores a pointer to the string in the buffer argument, hence the address of lent;
  // the 15 characters are compared by length.
  LPCWSTR lent = nullptr;
  EXPECT_EQ(LoadStringW(nullptr, kGreeting, reinterpret_cast<LPWSTR>(&lent), 0), 15);
  ASSERT_NE(lent, nullptr);
  EXPECT_EQ(std::wstring(lent, 15), L"Hello, operator");
}

TEST(LoadString, MissingStringsGiveZeroAndAnEmptyBuffer) {
  wchar_t buffer[8] = {L'x'};
  EXPECT_EQ(LoadStringW(nullptr, kMissing, buffer, 8), 0);
  EXPECT_EQ(buffer[0], L'\0');
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
  EXPECT_EQ(LoadStringW(nullptr, kGreeting, nullptr, 8), 0);
}

}  // namespace
