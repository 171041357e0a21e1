// A test suite whose tests share an in-process qorvi-sim, logged in to as
// the administrator, and the worker pool the client's searches run on.
// `Suite` is the fixture itself, so that every suite has its own sim.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "jobhive.h"
#include "qt/SimLogin.h"

template <class Suite>
class TrackSimSuite : public ::testing::Test {
 protected:
  // For the fixture's SetUpTestSuite; `name` keeps the sim's folder apart.
  static void StartSim(const char* name, int vehicles) {
    JOBHIVE_InitialzieWorkThreadJobHive(2);
    login_ = new qt::SimLogin(name, vehicles, 41);
    std::string error;
    started_ = login_->Start(&error);
    if (!started_) ADD_FAILURE() << error;
  }
  static void TearDownTestSuite() {
    delete login_;
    login_ = nullptr;
    JOBHIVE_UninitialzieWorkThreadJobHive(5000);
  }

  static inline qt::SimLogin* login_ = nullptr;
  static inline bool started_ = false;
};
