#include <gtest/gtest.h>

#include <cstring>

#include "DevGroup.h"

TEST(Group, NameIsKeptAfterTheRecordChanges) {
  CDevGroup group;
  _GPSGroupInfo info = {};
  strcpy(info.szName, "North");
  group.SetInfo(&info);
  EXPECT_EQ(CString(L"North"), group.GetName());
  strcpy(info.szName, "South");
  group.SetInfo(&info);
  EXPECT_EQ(CString(L"North"), group.GetName());
}

TEST(Group, RefreshRequestWhileQueuedIsRefused) {
  CDevGroup group;
  group.SetUpdateState(2);
  group.SetUpdateState(1);
  EXPECT_EQ(0, group.GetUpdateState());
  group.SetUpdateState(0);
  group.SetUpdateState(1);
  EXPECT_EQ(1, group.GetUpdateState());
}
