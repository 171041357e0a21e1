/*
 * Checks that the shared fence factory recycles released fences by type. The factory outlives each
 * test, so the tests release what they took, and they compare pointers to recognise a reused
 * object.
 */
#include <gtest/gtest.h>

#include "FenceCircle.h"
#include "FenceFactory.h"
#include "FenceLine.h"

namespace {

CFenceFactory& Factory() { return CFenceFactory::Instance(); }

TEST(FenceFactory, ReleasedFenceIsHandedOutAgain) {
  CFence* circle = Factory().CreateFence(FENCE_CIRCLE);
  ASSERT_NE(circle, nullptr);
  EXPECT_EQ(circle->GetType(), FENCE_CIRCLE);
  EXPECT_NE(dynamic_cast<CFenceCircle*>(circle), nullptr);
  Factory().ReleaseFence(circle);
  CFence* again = Factory().CreateFence(FENCE_CIRCLE);
  EXPECT_EQ(again, circle);
  Factory().ReleaseFence(again);
}

TEST(FenceFactory, FencesComeBackLastInFirstOut) {
  CFence* a = Factory().CreateFence(FENCE_LINE);
  CFence* b = Factory().CreateFence(FENCE_LINE);
  ASSERT_NE(a, b);
  EXPECT_NE(dynamic_cast<CFenceLine*>(a), nullptr);
  Factory().ReleaseFence(a);
  Factory().ReleaseFence(b);
  CFence* first = Factory().CreateFence(FENCE_LINE);
  CFence* second = Factory().CreateFence(FENCE_LINE);
  // b was released last and therefore comes back first.
  EXPECT_EQ(first, b);
  EXPECT_EQ(second, a);
  Factory().ReleaseFence(first);
  Factory().ReleaseFence(second);
}

TEST(FenceFactory, UnknownTypesGiveNull) {
  EXPECT_EQ(Factory().CreateFence(3), nullptr);
  EXPECT_EQ(Factory().CreateFence(-1), nullptr);
  // Releasing null must be accepted without effect.
  Factory().ReleaseFence(nullptr);
}

TEST(FenceFactory, FenceWithAChangedTypeGoesBackToItsOwnPool) {
  CFence* circle = Factory().CreateFence(FENCE_CIRCLE);
  // The type now says line while the object is still a CFenceCircle. Pooling it by the changed
  // type would hand a circle to the line request below, so the factory must return it to the
  // circle pool and restore its type on reuse.
  circle->SetType(FENCE_LINE);
  Factory().ReleaseFence(circle);
  CFence* line = Factory().CreateFence(FENCE_LINE);
  EXPECT_NE(line, circle);
  EXPECT_NE(dynamic_cast<CFenceLine*>(line), nullptr);
  CFence* circleAgain = Factory().CreateFence(FENCE_CIRCLE);
  EXPECT_EQ(circleAgain, circle);
  EXPECT_EQ(circleAgain->GetType(), FENCE_CIRCLE);
  Factory().ReleaseFence(line);
  Factory().ReleaseFence(circleAgain);
}

}  // namespace
