/*
 * Checks how libraries are loaded, found and named through the module calls, with the system's
 * math library as the sample. An absolute path is loaded as it stands, while a bare name is sought
 * in the program folder, where a DLL name stands for a shared library. Handles from LoadLibraryW
 * are paired with FreeLibrary, and a lookup by name must give the same handle as the load.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <string>

#include "qw/Paths.h"
#include "win/kernel.h"

namespace {

const wchar_t* kMathLibrary = L"/lib/x86_64-linux-gnu/libm.so.6";

TEST(Modules, LibraryByAbsolutePathExportsItsFunctions) {
  HMODULE library = LoadLibraryW(kMathLibrary);
  ASSERT_NE(library, nullptr);
  // The detour through void (*)() avoids the compiler's warning about casting between unlike
  // function types.
  auto cosine = reinterpret_cast<double (*)(double)>(reinterpret_cast<void (*)()>(GetProcAddress(library, "cos")));
  ASSERT_NE(cosine, nullptr);
  EXPECT_DOUBLE_EQ(cosine(0.0), 1.0);
  EXPECT_EQ(GetProcAddress(library, "no_such_export"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
  wchar_t path[MAX_PATH];
  ASSERT_GT(GetModuleFileNameW(library, path, MAX_PATH), 0u);
  EXPECT_NE(std::wstring(path).find(L"libm"), std::wstring::npos);
  EXPECT_TRUE(FreeLibrary(library));
}

TEST(Modules, MissingLibrariesGiveNull) {
  // The last name exists on the system, but not in the program folder.
  const wchar_t* missing[] = {L"kernel-test-missing.dll", L"/nonexistent/folder/x.dll", L"libm.so.6"};
  for (const wchar_t* name : missing) {
    SetLastError(0);
    EXPECT_EQ(LoadLibraryW(name), nullptr) << qw::WideToUtf8(name);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND)) << "a bare name is looked up in the program folder only";
  }
}

TEST(Modules, ExecutableHasItsOwnModuleAndFileName) {
  HMODULE executable = GetModuleHandleW(nullptr);
  ASSERT_NE(executable, nullptr);
  HMODULE library = LoadLibraryW(kMathLibrary);
  EXPECT_NE(executable, library);
  wchar_t path[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  EXPECT_EQ(std::wstring(path, length), qw::Utf8ToWide(qw::ProgramFolder()) + L"/test_win_kernel");
  wchar_t tiny[4];
  // A cut path returns the buffer's size, not the length needed: 4 here, for 3 characters and the
  // terminator. The last error is what marks it as cut.
  EXPECT_EQ(GetModuleFileNameW(nullptr, tiny, 4), 4u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(tiny[3], L'\0');
  FreeLibrary(library);
}

TEST(Modules, LoadedLibraryIsFoundByName) {
  HMODULE library = LoadLibraryW(kMathLibrary);
  EXPECT_EQ(GetModuleHandleW(L"libm.so.6"), library);
  EXPECT_EQ(GetModuleHandleW(L"kernel-test-not-loaded.dll"), nullptr);
  FreeLibrary(library);
}

TEST(Modules, DllNameLoadsTheSharedLibraryFromTheProgramFolder) {
  if (access((qw::ProgramFolder() + "/kernel_fixture.so").c_str(), F_OK) != 0) {
    GTEST_SKIP() << "kernel_fixture.so is not built into the program folder";
  }
  // The upper-case name must lead to kernel_fixture.so: case and extension are both translated.
  // The lookup below uses another spelling and has to find the same module.
  HMODULE library = LoadLibraryW(L"KERNEL_FIXTURE.DLL");
  ASSERT_NE(library, nullptr);
  auto answer = reinterpret_cast<int (*)()>(GetProcAddress(library, "KernelFixtureAnswer"));
  ASSERT_NE(answer, nullptr);
  EXPECT_EQ(answer(), 42);
  EXPECT_EQ(GetModuleHandleW(L"kernel_fixture.dll"), library);
  FreeLibrary(library);
}

}  // namespace
