#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <thread>
#include <vector>

#include "KeyTask.h"
#include "MyTask.h"
#include "ObjPool.h"
#include "qt/TestClock.h"

namespace {

struct Record {
  int value = 0;
};

// Counts the records alive, so a record destroyed twice or never shows.
struct LiveRecord {
  static inline int live = 0;
  LiveRecord() { ++live; }
  ~LiveRecord() { --live; }
  LiveRecord(const LiveRecord&) = delete;
  LiveRecord& operator=(const LiveRecord&) = delete;
};

struct CountingTask : TMyTask<CountingTask> {
  void Run() override { ++runs; }
  int runs = 0;
};

struct VehicleTask : TKeyTask<VehicleTask, const void*> {
  void Run() override {}
  const void* Key() const { return m_key; }
};

struct PlainTask : ITask {
  explicit PlainTask(bool* deleted) : deleted(deleted) {}
  ~PlainTask() override { *deleted = true; }
  bool* deleted;
};

TEST(ObjPool, GrowsByItsStepWhenEmpty) {
  CObjPool<Record> pool(10, 4096);
  EXPECT_EQ(pool.GetFreeCount(), 10);
  for (int i = 0; i < 10; ++i) ASSERT_NE(pool.Get(), nullptr);
  EXPECT_EQ(pool.GetCount(), 10);
  ASSERT_NE(pool.Get(), nullptr);
  EXPECT_EQ(pool.GetCount(), 20);
  EXPECT_EQ(pool.GetFreeCount(), 9);
}

TEST(ObjPool, StepOneGrowsOneAtATime) {
  CObjPool<Record> pool(1, 4096);
  pool.Get();
  pool.Get();
  EXPECT_EQ(pool.GetCount(), 2);
  EXPECT_EQ(pool.GetFreeCount(), 0);
}

TEST(ObjPool, GivesLowestAddressFirst) {
  CObjPool<Record> pool(10, 4096);
  Record* first = pool.Get();
  Record* second = pool.Get();
  EXPECT_LT(first, second);
  pool.Release(second);
  pool.Release(first);
  EXPECT_EQ(pool.Get(), first);
}

TEST(ObjPool, DoubleReleaseKeepsOneCopy) {
  CObjPool<Record> pool(10, 4096);
  Record* record = pool.Get();
  pool.Release(record);
  pool.Release(record);
  EXPECT_EQ(pool.GetFreeCount(), 10);
  EXPECT_EQ(pool.GetCount(), 10);
}

TEST(ObjPool, ForeignObjectIsIgnored) {
  CObjPool<Record> pool(10, 4096);
  Record foreign;
  pool.Release(&foreign);
  EXPECT_FALSE(pool.Contains(&foreign));
  EXPECT_EQ(pool.GetFreeCount(), 10);
  EXPECT_EQ(pool.GetCount(), 10);
}

// Trimmed objects give their memory back, so the next growth may make objects
// below the ones the pool keeps: the pool still hands out the lowest free
// address first, each object once, and knows every object it made.
TEST(ObjPool, ObjectsMadeBelowTheKeptOnesJoinTheAddressOrder) {
  CObjPool<Record> pool(64, 4096);
  std::vector<Record*> taken;
  for (int i = 0; i < 64; ++i) taken.push_back(pool.Get());
  for (int i = 0; i < 32; ++i) pool.Release(taken[static_cast<size_t>(i)]);
  pool.Trim(0);
  EXPECT_EQ(pool.GetCount(), 32);
  pool.Grow(48);
  EXPECT_EQ(pool.GetCount(), 80);
  EXPECT_EQ(pool.GetFreeCount(), 48);
  for (size_t i = 32; i < taken.size(); ++i) EXPECT_TRUE(pool.Contains(taken[i]));
  Record* last = nullptr;
  std::vector<Record*> fresh;
  for (int i = 0; i < 48; ++i) {
    Record* record = pool.Get();
    ASSERT_NE(record, nullptr);
    if (last != nullptr) {
      EXPECT_LT(last, record);
    }
    last = record;
    fresh.push_back(record);
  }
  EXPECT_EQ(pool.GetFreeCount(), 0);
  pool.Release(fresh[40]);
  pool.Release(fresh[3]);
  pool.Release(fresh[3]);
  EXPECT_EQ(pool.GetFreeCount(), 2);
  EXPECT_EQ(pool.Get(), fresh[3]);
  EXPECT_EQ(pool.Get(), fresh[40]);
}

// Records made at once share one block: handed out and known like the
// others, kept while any of them is out, given back whole once all are free.
TEST(ObjPool, AFilledBlockGoesBackWholeOnceAllItsRecordsAreFree) {
  {
    CObjPool<LiveRecord> pool(4, 0);
    EXPECT_EQ(pool.Fill(0), nullptr);
    LiveRecord* block = pool.Fill(1000);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(pool.GetCount(), 1004);
    EXPECT_EQ(LiveRecord::live, 1004);
    std::vector<LiveRecord*> taken;
    for (int i = 0; i < 1004; ++i) taken.push_back(pool.Get());
    EXPECT_EQ(pool.GetFreeCount(), 0);
    EXPECT_TRUE(std::is_sorted(taken.begin(), taken.end(), std::less<LiveRecord*>()));
    EXPECT_EQ(std::adjacent_find(taken.begin(), taken.end()), taken.end());
    EXPECT_TRUE(pool.Contains(block + 999));

    for (LiveRecord* record : taken) {
      if (record != block + 500) pool.Release(record);
    }
    pool.Trim(0);
    EXPECT_EQ(pool.GetCount(), 1000) << "the single records go, the block stays while one of its records is out";
    EXPECT_EQ(pool.GetFreeCount(), 999);
    EXPECT_EQ(LiveRecord::live, 1000);

    pool.Release(block + 500);
    pool.Trim(0);
    EXPECT_EQ(pool.GetCount(), 0);
    EXPECT_EQ(LiveRecord::live, 0);
    EXPECT_FALSE(pool.Contains(block));
    EXPECT_NE(pool.Get(), nullptr) << "grows by its step again";
    EXPECT_NE(pool.Fill(10), nullptr);
    EXPECT_EQ(LiveRecord::live, 14);
  }
  EXPECT_EQ(LiveRecord::live, 0) << "the pool destroys its single and block records once each";
}

class ObjPoolTrim : public ::testing::Test {
 protected:
  qt::ManualClock clock;
};

TEST_F(ObjPoolTrim, TrimsToKeepLimitOnlyAfterPeriod) {
  CObjPool<Record> pool(10, 10);
  std::vector<Record*> taken;
  for (int i = 0; i < 30; ++i) taken.push_back(pool.Get());
  for (int i = 0; i < 29; ++i) pool.Release(taken[i]);
  clock.Advance(299999);
  pool.Release(taken[29]);
  EXPECT_EQ(pool.GetFreeCount(), 30);

  Record* again = pool.Get();
  clock.Advance(1);
  pool.Release(again);
  EXPECT_EQ(pool.GetFreeCount(), 10);
  EXPECT_EQ(pool.GetCount(), 10);
}

TEST_F(ObjPoolTrim, ReleaseAfterPeriodRestampsEvenWithoutTrimming) {
  CObjPool<Record> pool(10, 10);
  std::vector<Record*> taken;
  for (int i = 0; i < 20; ++i) taken.push_back(pool.Get());
  clock.Advance(300000);
  pool.Release(taken[0]);  // 1 free: nothing to trim, time restamped
  for (int i = 1; i < 20; ++i) pool.Release(taken[i]);
  EXPECT_EQ(pool.GetFreeCount(), 20);
  clock.Advance(300000);
  Record* again = pool.Get();
  pool.Release(again);
  EXPECT_EQ(pool.GetFreeCount(), 10);
}

TEST(ObjPool, TakesAndReturnsFromManyThreads) {
  CObjPool<Record> pool(10, 4096);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&pool] {
      for (int i = 0; i < 500; ++i) {
        Record* record = pool.Get();
        record->value = i;
        pool.Release(record);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(pool.GetFreeCount(), pool.GetCount());
}

TEST(Task, DefaultExecuteRunsOnceAndFinishes) {
  CountingTask* task = CObjPool<CountingTask>::Instance()->Get();
  task->runs = 0;
  EXPECT_FALSE(task->Execute(nullptr));
  EXPECT_EQ(task->runs, 1);
  task->Release();
}

TEST(Task, PooledTaskReturnsToItsPool) {
  CObjPool<CountingTask>* pool = CObjPool<CountingTask>::Instance();
  EXPECT_EQ(pool, CountingTask::Pool());
  CountingTask* task = pool->Get();
  const int freeWhileTaken = pool->GetFreeCount();
  task->Release();
  EXPECT_EQ(pool->GetFreeCount(), freeWhileTaken + 1);
  EXPECT_TRUE(pool->Contains(task));
}

TEST(Task, PlainTaskIsDeletedOnRelease) {
  bool deleted = false;
  ITask* task = new PlainTask(&deleted);
  task->Release();
  EXPECT_TRUE(deleted);
}

TEST(Task, InstanceIsOnePoolAcrossThreads) {
  std::vector<CObjPool<CountingTask>*> seen(4);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) threads.emplace_back([&seen, t] { seen[t] = CObjPool<CountingTask>::Instance(); });
  for (std::thread& thread : threads) thread.join();
  for (auto* pool : seen) EXPECT_EQ(pool, seen[0]);
}

TEST(KeyTask, OneLiveTaskPerKey) {
  int vehicleA = 0;
  int vehicleB = 0;
  VehicleTask* first = VehicleTask::Create(&vehicleA);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->Key(), &vehicleA);
  EXPECT_EQ(VehicleTask::Create(&vehicleA), nullptr);

  VehicleTask* other = VehicleTask::Create(&vehicleB);
  ASSERT_NE(other, nullptr);

  first->Execute(nullptr);
  first->Release();
  VehicleTask* again = VehicleTask::Create(&vehicleA);
  ASSERT_NE(again, nullptr);
  again->Release();
  other->Release();
}

}  // namespace
