// A scratch folder for profile-file tests, removed afterwards.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "qw/Paths.h"
#include "qw/Profile.h"
#include "qt/ScratchFolder.h"

// Profile writes may still be pending when the API returns, so the helpers that touch the disk
// flush first. Tests that use streams directly must see to that themselves.
class ProfileFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = qt::MakeScratchFolder("qw-profile");
  }
  void TearDown() override {
    // Pending writes have to land while the folder still exists.
    qw::FlushProfileFiles();
    std::filesystem::remove_all(folder_);
  }

  std::wstring PathOf(const std::string& name) const { return qw::Utf8ToWide(folder_ + "/" + name); }

  // The bytes on disk, with every profile write done.
  void WriteBytes(const std::string& name, const std::string& bytes) const {
    // Otherwise an older pending write could land later and replace these bytes.
    qw::FlushProfileFiles();
    std::ofstream(folder_ + "/" + name, std::ios::binary) << bytes;
  }
  std::string ReadBytes(const std::string& name) const {
    qw::FlushProfileFiles();
    std::ifstream in(folder_ + "/" + name, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
  }

  std::string folder_;
};
