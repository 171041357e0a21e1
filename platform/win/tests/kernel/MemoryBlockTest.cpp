/*
 * Tests the memory calls from whole pages down to single blocks, and the calls that hand out
 * blocks to be released with LocalFree. The VirtualMemory tests follow regions through reserve,
 * commit, decommit and release, reading the state back through Query and the kernel's view of
 * residency through ResidentPages. The global, local, message and argument tests check who owns a
 * block and how failure is reported. The heap tests measure the process's resident memory around
 * HeapCompact, so they depend on the allocator in use.
 */
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "heapapi.h"
#include "memoryapi.h"
#include "qt/LeakCheck.h"
#include "win/kernel.h"

namespace {

// Taken from the system at start-up, so that the expected sizes hold for page sizes other than
// 4096 too.
const SIZE_T kPage = static_cast<SIZE_T>(::sysconf(_SC_PAGESIZE));

// Fails the running test if VirtualQuery doesn't fill the whole structure; the caller then still
// gets the zeroed or partly filled one.
MEMORY_BASIC_INFORMATION Query(LPCVOID address) {
  MEMORY_BASIC_INFORMATION info{};
  EXPECT_EQ(VirtualQuery(address, &info, sizeof(info)), sizeof(info));
  return info;
}

}  // namespace

TEST(VirtualMemory, RegionsAreWholePagesAndAreReleasedWhole) {
  // The sizes lie on both sides of a page boundary: below one page, exactly one, one byte more,
  // several, and 2 MiB.
  for (const SIZE_T size : {SIZE_T{1}, kPage, kPage + 1, 3 * kPage, SIZE_T{2} << 20}) {
    SCOPED_TRACE(size);
    auto* base = static_cast<BYTE*>(VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    ASSERT_NE(base, nullptr);
    // Rounds up to whole pages: with pages of 4096, a size of 4097 gives (4097 + 4095) / 4096 = 2
    // pages, so 8192.
    const SIZE_T rounded = (size + kPage - 1) / kPage * kPage;
    EXPECT_EQ(reinterpret_cast<uintptr_t>(base) % kPage, 0u);
    EXPECT_EQ(Query(base).RegionSize, rounded);
    // The address right behind the region has to be free, so a neighbouring allocation must not be
    // reported as part of it.
    EXPECT_EQ(Query(base + rounded).State, static_cast<DWORD>(MEM_FREE));
    base[0] = 1;
    base[size - 1] = 2;
    EXPECT_TRUE(VirtualFree(base, 0, MEM_RELEASE));
    EXPECT_EQ(Query(base).State, static_cast<DWORD>(MEM_FREE));
  }
}

TEST(VirtualMemory, ReserveThenCommitPagesThatReadZeroAfterADecommit) {
  auto* base = static_cast<BYTE*>(VirtualAlloc(nullptr, 4 * kPage, MEM_RESERVE, PAGE_READWRITE));
  ASSERT_NE(base, nullptr);
  EXPECT_EQ(Query(base).State, static_cast<DWORD>(MEM_RESERVE));
  EXPECT_EQ(Query(base).RegionSize, 4 * kPage);

  ASSERT_EQ(VirtualAlloc(base, 2 * kPage, MEM_COMMIT, PAGE_READWRITE), base);
  // A non-zero fill lets the later check tell a page that was really dropped from one that merely
  // changed its state.
  std::memset(base, 0x5A, 2 * kPage);
  // An address inside a page must be answered with the page's start. The region ends where the
  // state changes, so it covers the 2 committed pages and not all 4 reserved ones.
  const auto committed = Query(base + 1);
  EXPECT_EQ(committed.BaseAddress, base);
  EXPECT_EQ(committed.AllocationBase, base);
  EXPECT_EQ(committed.State, static_cast<DWORD>(MEM_COMMIT));
  EXPECT_EQ(committed.Protect, static_cast<DWORD>(PAGE_READWRITE));
  EXPECT_EQ(committed.RegionSize, 2 * kPage);
  EXPECT_EQ(Query(base + 2 * kPage).State, static_cast<DWORD>(MEM_RESERVE));

  // Only the second page is given back; the first has to keep its 0x5A through the decommit and
  // the new commit.
  EXPECT_TRUE(VirtualFree(base + kPage, kPage, MEM_DECOMMIT));
  EXPECT_EQ(Query(base + kPage).State, static_cast<DWORD>(MEM_RESERVE));
  ASSERT_EQ(VirtualAlloc(base + kPage, kPage, MEM_COMMIT, PAGE_READWRITE), base + kPage);
  EXPECT_EQ(base[kPage], 0) << "a page committed again starts zeroed";
  EXPECT_EQ(base[0], 0x5A);

  EXPECT_FALSE(VirtualFree(base, kPage, MEM_RELEASE)) << "a release takes size 0";
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_TRUE(VirtualFree(base, 0, MEM_RELEASE));
  EXPECT_EQ(Query(base).State, static_cast<DWORD>(MEM_FREE));
  EXPECT_FALSE(VirtualFree(base, 0, MEM_RELEASE));
}

TEST(VirtualMemory, CommitOutsideAReservationFails) {
  // A local variable has a valid address, but one that no VirtualAlloc call reserved, so
  // committing there must fail.
  BYTE outside = 0;
  EXPECT_EQ(VirtualAlloc(&outside, kPage, MEM_COMMIT, PAGE_READWRITE), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_ADDRESS));
  auto* base = static_cast<BYTE*>(VirtualAlloc(nullptr, kPage, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
  ASSERT_NE(base, nullptr);
  EXPECT_EQ(VirtualAlloc(base, 2 * kPage, MEM_COMMIT, PAGE_READWRITE), nullptr) << "beyond the reserved pages";
  // The refused larger commit must leave the page that was committed before writable.
  base[kPage - 1] = 1;
  EXPECT_TRUE(VirtualFree(base, 0, MEM_RELEASE));
}

// Pools keep objects in these pages whose members point to the heap: the leak
// checker must see those pointers, also while the region is partly reserved only.
TEST(VirtualMemory, HeapBlocksReachedFromCommittedPagesAreNoLeaks) {
  if (!qt::kLeakCheckerPresent) GTEST_SKIP() << "a build without the leak checker";
  auto** slots = static_cast<char**>(VirtualAlloc(nullptr, 2 * kPage, MEM_RESERVE, PAGE_READWRITE));
  ASSERT_NE(slots, nullptr);
  // Half of the region stays reserved, which gives the leak checker a region with pages it can't
  // read next to the one holding the pointer.
  ASSERT_EQ(VirtualAlloc(slots, kPage, MEM_COMMIT, PAGE_READWRITE), slots);
  // Made on a thread that ends, so that no stack or register of this one holds it.
  std::thread([slots] { slots[1] = new char[100]; }).join();
  EXPECT_TRUE(qt::NothingLeaked());
  // The block goes first, since its only pointer lives in the region released next.
  delete[] slots[1];
  EXPECT_TRUE(VirtualFree(slots, 0, MEM_RELEASE));
}

// Pages that are in memory, of the `pages` from `base`.
size_t ResidentPages(const BYTE* base, size_t pages) {
  // mincore fills one byte per page and wants a page-aligned `base`; only the lowest bit of each
  // byte tells whether the page is resident, hence the mask in the sum.
  std::vector<unsigned char> flags(pages);
  EXPECT_EQ(::mincore(const_cast<BYTE*>(base), pages * kPage, flags.data()), 0);
  size_t resident = 0;
  for (unsigned char flag : flags) resident += flag & 1;
  return resident;
}

TEST(VirtualMemory, PrefetchBringsCommittedPagesInKeepingWhatTheyHold) {
  constexpr size_t kPages = 8;
  auto* base = static_cast<BYTE*>(VirtualAlloc(nullptr, kPages * kPage, MEM_RESERVE, PAGE_READWRITE));
  ASSERT_NE(base, nullptr);
  ASSERT_EQ(VirtualAlloc(base, 4 * kPage, MEM_COMMIT, PAGE_READWRITE), base);
  base[kPage] = 7;
  // Committing alone brings no page into memory. Just the one written above counts, which makes
  // the rise to 4 the work of the prefetch.
  EXPECT_EQ(ResidentPages(base, 4), 1u);
  // Starts 10 bytes into the first page and ends at the end of the fourth, so a range that isn't
  // aligned must still bring in the pages it touches partly.
  WIN32_MEMORY_RANGE_ENTRY committed = {base + 10, 4 * kPage - 10};
  EXPECT_TRUE(PrefetchVirtualMemory(GetCurrentProcess(), 1, &committed, 0));
  EXPECT_EQ(ResidentPages(base, 4), 4u);
  EXPECT_EQ(base[kPage], 7);
  EXPECT_EQ(base[0], 0);

  // Each case spoils one argument of a call that would otherwise succeed: the range, the process
  // handle or the flags.
  const struct {
    HANDLE process;
    WIN32_MEMORY_RANGE_ENTRY range;
    ULONG flags;
    DWORD error;
  } refused[] = {
      {GetCurrentProcess(), {base + 4 * kPage, kPage}, 0, ERROR_INVALID_ADDRESS},  // reserved only
      {reinterpret_cast<HANDLE>(static_cast<intptr_t>(-3)), {base, kPage}, 0, ERROR_INVALID_PARAMETER},
      {GetCurrentProcess(), {base, kPage}, 1, ERROR_INVALID_PARAMETER},
  };
  for (const auto& c : refused) {
    // The call takes a pointer to a mutable entry, while the table is const.
    WIN32_MEMORY_RANGE_ENTRY range = c.range;
    EXPECT_FALSE(PrefetchVirtualMemory(c.process, 1, &range, c.flags));
    EXPECT_EQ(GetLastError(), c.error);
  }
  EXPECT_TRUE(VirtualFree(base, 0, MEM_RELEASE));
}

TEST(VirtualMemory, LargePagesComeAlignedResidentAndZeroed) {
  const SIZE_T large = GetLargePageMinimum();
  if (large == 0) GTEST_SKIP() << "the system offers no large pages";
  auto* base = static_cast<BYTE*>(
      VirtualAlloc(nullptr, 2 * large, MEM_RESERVE | MEM_COMMIT | MEM_LARGE_PAGES, PAGE_READWRITE));
  ASSERT_NE(base, nullptr);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(base) % large, 0u);
  EXPECT_EQ(Query(base).State, static_cast<DWORD>(MEM_COMMIT));
  EXPECT_EQ(Query(base).RegionSize, 2 * large);
  // Counted in ordinary pages: 2 MiB large pages and 4 KiB ordinary ones would give 1024. They
  // must be resident before anything has touched them, unlike the pages of a plain commit.
  EXPECT_EQ(ResidentPages(base, 2 * large / kPage), 2 * large / kPage);
  EXPECT_EQ(base[0], 0);
  EXPECT_EQ(base[2 * large - 1], 0);
  base[large] = 5;
  EXPECT_TRUE(VirtualFree(base, 0, MEM_RELEASE));
  EXPECT_EQ(Query(base).State, static_cast<DWORD>(MEM_FREE));

  // Large pages can't be rounded up or committed later, so a size that isn't a multiple and a mere
  // reservation are both refused.
  const struct {
    SIZE_T size;
    DWORD type;
  } refused[] = {
      {large + kPage, MEM_RESERVE | MEM_COMMIT | MEM_LARGE_PAGES},  // not whole large pages
      {large, MEM_RESERVE | MEM_LARGE_PAGES},                       // reserved only
  };
  for (const auto& c : refused) {
    EXPECT_EQ(VirtualAlloc(nullptr, c.size, c.type, PAGE_READWRITE), nullptr) << c.size << " " << c.type;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  }
}

TEST(GlobalMemory, MoveableBlocksAreReachedThroughLock) {
  HGLOBAL block = GlobalAlloc(GHND, 10);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(GlobalSize(block), 10u);
  auto* data = static_cast<BYTE*>(GlobalLock(block));
  ASSERT_NE(data, nullptr);
  // The handle of a moveable block is not its address, so code that casts it instead of locking it
  // would go wrong.
  EXPECT_NE(static_cast<void*>(data), block);
  EXPECT_EQ(data[9], 0) << "GHND zero-fills";
  // A second lock returns the same address and raises the lock count to 2. The first unlock
  // returns TRUE with 1 left. The second reaches 0 and returns FALSE with ERROR_SUCCESS, and the
  // third returns FALSE with ERROR_NOT_LOCKED. The last error alone separates the final unlock
  // from a surplus one.
  EXPECT_EQ(GlobalLock(block), data);
  EXPECT_TRUE(GlobalUnlock(block)) << "still locked once";
  EXPECT_FALSE(GlobalUnlock(block));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_FALSE(GlobalUnlock(block));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_LOCKED));
  EXPECT_EQ(GlobalFree(block), nullptr);
  // GlobalFree returns null on success and the handle itself on failure.
  EXPECT_EQ(GlobalFree(block), block) << "a freed handle is refused";
  EXPECT_EQ(GlobalSize(block), 0u);
}

TEST(LocalMemory, FixedBlocksAreTheirOwnAddress) {
  HLOCAL block = LocalAlloc(LPTR, 16);
  ASSERT_NE(block, nullptr);
  // For a fixed block the handle is the pointer, so locking changes nothing and the memory can be
  // used directly, as the next line does.
  EXPECT_EQ(LocalLock(block), block);
  EXPECT_EQ(static_cast<BYTE*>(block)[15], 0);
  EXPECT_EQ(LocalSize(block), 16u);
  EXPECT_EQ(LocalFree(block), nullptr);
  EXPECT_EQ(LocalFree(nullptr), nullptr);
}

TEST(FormatMessage, SystemTextsInAnAllocatedOrAGivenBuffer) {
  LPWSTR text = nullptr;
  const DWORD flags = FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_IGNORE_INSERTS;
  // With FORMAT_MESSAGE_ALLOCATE_BUFFER the buffer argument is really the address of a pointer,
  // hence the cast. The call stores a new block there, which the caller releases with LocalFree.
  const DWORD length = FormatMessageW(flags, nullptr, ERROR_ACCESS_DENIED, 0, reinterpret_cast<LPWSTR>(&text), 0,
                                      nullptr);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(std::wstring(text), L"Access is denied.\r\n");
  EXPECT_EQ(length, std::wcslen(text));
  EXPECT_EQ(LocalFree(text), nullptr);

  wchar_t small[8];
  // A text that doesn't fit gives 0 and an error instead of a shortened text.
  EXPECT_EQ(FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, ERROR_FILE_NOT_FOUND, 0, small, 8, nullptr), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  wchar_t buffer[128];
  EXPECT_GT(FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, 10061, 0, buffer, 128, nullptr), 0u);

  // A number without a system text has to fail even though a buffer would be allocated. `text` was
  // freed above and isn't used after this.
  EXPECT_EQ(FormatMessageW(flags, nullptr, 0x12345, 0, reinterpret_cast<LPWSTR>(&text), 0, nullptr), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MR_MID_NOT_FOUND));
}

TEST(CommandLineToArgv, SplitsByTheSystemRulesIntoOneFreeableBlock) {
  int count = 0;
  // Blanks in a row separate just once, quotes keep blanks together and disappear, and a backslash
  // before a quote makes that quote literal. Other backslashes stay, as in the paths, so "a\"b"
  // becomes a"b while c\d is unchanged.
  LPWSTR* arguments = CommandLineToArgvW(L"\"C:\\Program Files\\a.exe\" /x  \"a\\\"b\" c\\d", &count);
  ASSERT_NE(arguments, nullptr);
  ASSERT_EQ(count, 4);
  EXPECT_EQ(std::wstring(arguments[0]), L"C:\\Program Files\\a.exe");
  EXPECT_EQ(std::wstring(arguments[1]), L"/x");
  EXPECT_EQ(std::wstring(arguments[2]), L"a\"b");
  EXPECT_EQ(std::wstring(arguments[3]), L"c\\d");
  // A null pointer follows the last argument, as in argv.
  EXPECT_EQ(arguments[4], nullptr);
  // The pointer array and the strings are one block, so the strings must not be freed one by one.
  EXPECT_EQ(LocalFree(arguments), nullptr);

  arguments = CommandLineToArgvW(L"", &count);
  ASSERT_NE(arguments, nullptr);
  EXPECT_EQ(count, 1) << "an empty line gives the program's path";
  EXPECT_NE(std::wstring(arguments[0]), L"");
  LocalFree(arguments);
}

namespace {

// Reads the second field of statm, the resident pages, and turns it into bytes. A file that can't
// be opened or parsed gives 0.
size_t ResidentBytes() {
  long pages = 0;
  long resident = 0;
  FILE* statm = std::fopen("/proc/self/statm", "r");
  if (statm == nullptr) return 0;
  if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
  std::fclose(statm);
  return static_cast<size_t>(resident) * kPage;
}

}  // namespace

// A peak of blocks, each followed by a small one that lives on: once the
// blocks are freed, the heap keeps their pages between the survivors for
// itself until it is compacted.
TEST(ProcessHeap, CompactGivesTheFreedPagesOfAPeakBack) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizer's allocator holds freed blocks in quarantine";
#endif
  // 32 MiB in blocks of 64 KiB makes 512 blocks, each with its survivor.
  constexpr size_t kBlock = 64 * 1024;
  constexpr size_t kPeak = size_t{32} << 20;
  std::vector<void*> blocks;
  std::vector<void*> survivors;
  // Reserving up front keeps the vectors from growing during the loop, which would put allocations
  // of their own between the blocks.
  blocks.reserve(kPeak / kBlock);
  survivors.reserve(kPeak / kBlock);
  for (size_t made = 0; made < kPeak; made += kBlock) {
    blocks.push_back(std::malloc(kBlock));
    // Untouched memory isn't resident, so without the write there would be nothing to give back.
    std::memset(blocks.back(), 1, kBlock);
    survivors.push_back(std::malloc(32));
  }
  for (void* block : blocks) std::free(block);
  const size_t before = ResidentBytes();
  HeapCompact(GetProcessHeap(), 0);
  // The min keeps the unsigned difference from wrapping if the process has grown: the result is
  // then 0 and the check fails. More than 16 of the 32 MiB must have gone back.
  EXPECT_GT(before - std::min(before, ResidentBytes()), kPeak / 2);
  for (void* survivor : survivors) std::free(survivor);
}

TEST(ProcessHeap, CompactRefusesAnotherHandle) {
  // HeapCompact's 0 needs the last error to explain it, so an older error is cleared first.
  SetLastError(ERROR_SUCCESS);
  EXPECT_EQ(HeapCompact(nullptr, 0), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}
