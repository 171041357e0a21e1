/*
 * Checks the object pool's growth, reuse order, refusal handling and ownership through a counting
 * object. The pool owns its objects throughout, so a test may still read one after freeing it.
 */
#include <gtest/gtest.h>

#include "ObjBase.h"
#include "ObjPoolEx.h"

namespace {

// Counts live objects and lets a test refuse the next OnAlloc.
struct Counted : CObjBase {
  static inline int live = 0;
  static inline bool refuse = false;
  int frees = 0;
  Counted() { ++live; }
  ~Counted() override { --live; }
  BOOL OnAlloc() override { return refuse ? FALSE : TRUE; }
  BOOL OnFree() override {
    ++frees;
    return TRUE;
  }
};

class ObjPoolExTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Static members outlast a test, so each one starts by resetting them.
    Counted::live = 0;
    Counted::refuse = false;
  }
};

TEST_F(ObjPoolExTest, StartsEmptyAndGrowsOneAtATime) {
  CObjPoolEx<Counted> pool;
  EXPECT_EQ(pool.GetCount(), 0);
  Counted* a = pool.Alloc();
  EXPECT_EQ(pool.GetCount(), 1);
  Counted* b = pool.Alloc();
  EXPECT_EQ(pool.GetCount(), 2);
  EXPECT_NE(a, b);
  pool.Free(a);
  pool.Free(b);
  // Free ran the OnFree hook exactly once and did not delete the object.
  EXPECT_EQ(a->frees, 1);
}

TEST_F(ObjPoolExTest, FreeObjectsAreReusedLastInFirstOut) {
  CObjPoolEx<Counted> pool;
  Counted* a = pool.Alloc();
  Counted* b = pool.Alloc();
  pool.Free(a);
  pool.Free(b);
  EXPECT_EQ(pool.Alloc(), b);
  EXPECT_EQ(pool.Alloc(), a);
  EXPECT_EQ(pool.GetCount(), 2);
}

TEST_F(ObjPoolExTest, RefusedObjectGoesBackToTheFreeList) {
  CObjPoolEx<Counted> pool;
  Counted::refuse = true;
  EXPECT_EQ(pool.Alloc(), nullptr);
  Counted::refuse = false;
  Counted* again = pool.Alloc();
  ASSERT_NE(again, nullptr);
  // The refused object went through OnFree on its way back, and the next Alloc reused it instead
  // of growing the pool.
  EXPECT_EQ(again->frees, 1);
  EXPECT_EQ(pool.GetCount(), 1);
}

TEST_F(ObjPoolExTest, DestructionDeletesFreeAndHandedOutObjects) {
  {
    CObjPoolEx<Counted> pool;
    pool.Grow(3);
    pool.Alloc();
    pool.Alloc();
    // Two of the three are handed out and one is free; leaving the scope must delete all three.
    EXPECT_EQ(Counted::live, 3);
  }
  EXPECT_EQ(Counted::live, 0);
}

}  // namespace
