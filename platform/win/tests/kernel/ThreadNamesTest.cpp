#include <gtest/gtest.h>
#include <pthread.h>

#include <string>
#include <thread>

#include "qw/ThreadNames.h"
#include "win/kernel.h"

namespace {

std::string CurrentThreadName() {
  char name[32] = {};
  pthread_getname_np(pthread_self(), name, sizeof(name));
  return name;
}

TEST(ThreadNames, SymbolsGiveTheWorkTheyDo) {
  const struct {
    const char* symbol;
    const char* name;
  } cases[] = {
      {"_ZN13CTreeItemPool9RunHelperEPv", "TreeItemPool"},        // a member: its class, without the prefix
      {"12CLoginThread", "LoginThread"},                         // a class's type name
      {"_ZN3vuz8Geocoder3RunEv", "Geocoder"},                    // a namespace is no class
      {"_ZN7jobhive10WorkerMainEPv", "WorkerMain"},              // a free function in a namespace
      {"_ZN12_GLOBAL__N_17LoadAllEPv", "LoadAll"},               // in an anonymous namespace
      {"Foo::Bar()::{lambda(void*)#1}::_FUN(void*)", "Foo"},     // a lambda: the function it is in
      {"LoaderThreadProcedure", "LoaderThreadPro"},              // cut to what a thread name holds
      {"CCache<int>::Fill(std::vector<int>)", "Cache"},          // template arguments dropped
  };
  for (const auto& c : cases) EXPECT_EQ(qw::ThreadNameFromSymbol(c.symbol), c.name) << c.symbol;
}

TEST(ThreadNames, RoutineIsNamedBySymbolElseByItsModule) {
  EXPECT_EQ(qw::ThreadNameForRoutine(reinterpret_cast<const void*>(&CreateThread)), "CreateThread");
  // The program itself exports nothing here, so its routines name no work.
  EXPECT_EQ(qw::ThreadNameForRoutine(reinterpret_cast<const void*>(&CurrentThreadName)), "worker");
  EXPECT_EQ(qw::ThreadNameForRoutine(nullptr), "worker");
}

TEST(ThreadNames, LaterThreadsOfOneNameAreNumberedWithinTheLimit) {
  std::string first, second;
  std::thread([&] {
    qw::NameCurrentThread("NumberedPoolThread");
    first = CurrentThreadName();
  }).join();
  std::thread([&] {
    qw::NameCurrentThread("NumberedPoolThread");
    second = CurrentThreadName();
  }).join();
  EXPECT_EQ(first, "NumberedPoolThr");
  EXPECT_EQ(second, "NumberedPoolT-2");
}

DWORD WINAPI RecordName(LPVOID name) {
  *static_cast<std::string*>(name) = CurrentThreadName();
  return 0;
}

TEST(ThreadNames, CreateThreadNamesTheThreadByItsRoutine) {
  std::string name;
  HANDLE thread = CreateThread(nullptr, 0, RecordName, &name, 0, nullptr);
  ASSERT_NE(thread, nullptr);
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
  EXPECT_EQ(name.rfind("worker", 0), 0u) << name;
}

}  // namespace
