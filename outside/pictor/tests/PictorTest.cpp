#include <gtest/gtest.h>

#include "pictor.h"

TEST(Pictor, InitialisesAgainAndUninitialises) {
  EXPECT_EQ(PICTOR_InitializeEx(0), 0);
  EXPECT_EQ(PICTOR_IsInitialized(), 1);
  EXPECT_EQ(PICTOR_InitializeEx(1), 0) << "the settings dialog switches the mode";
  EXPECT_EQ(PICTOR_UnInitialize(), 0);
  EXPECT_EQ(PICTOR_IsInitialized(), 0);
}
