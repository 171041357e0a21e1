#include <gtest/gtest.h>

#include "volmo.h"

TEST(Volmo, AnswersADriveLetterAndRefusesANullOutParameter) {
  EXPECT_EQ(VOLMO_GetValidDisk(VOLMO_DISK_RECORD, 0, nullptr), VOLMO_ERR);
  for (int previous : {0, static_cast<int>('C'), static_cast<int>('A'), 0x7FFF0043, -1}) {
    int disk = 0;
    ASSERT_EQ(VOLMO_GetValidDisk(VOLMO_DISK_RECORD, previous, &disk), VOLMO_OK) << previous;
    EXPECT_GE(disk & 0xFFFF, 'C') << previous;
    EXPECT_LE(disk & 0xFFFF, 'Z') << previous;
  }
}
