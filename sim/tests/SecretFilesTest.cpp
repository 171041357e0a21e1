// Files that hold secrets (the TLS key, the users' verifiers) are the
// owner's alone, whatever the umask, also when an older file was readable.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "Certificate.h"
#include "Fleet.h"

namespace {

namespace fs = std::filesystem;

// Compares the nine read, write and execute bits; the set-user-ID, set-group-ID and sticky bits
// are masked off.
fs::perms Mode(const fs::path& path) { return fs::status(path).permissions() & fs::perms::all; }

class SecretFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("sim-secrets-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    // This umask takes away only the write bits of group and others, so a file created with the
    // usual 0666 ends up as 0644. An owner-only mode must then come from the code that writes the
    // file, not from the tester's own umask.
    oldMask_ = ::umask(022);
  }
  void TearDown() override {
    ::umask(oldMask_);
    fs::remove_all(dir_);
  }

  fs::path dir_;
  mode_t oldMask_ = 0;
};

const fs::perms kOwnerOnly = fs::perms::owner_read | fs::perms::owner_write;

TEST_F(SecretFilesTest, AFleetWithVerifiersIsTheOwnersAlone) {
  qorvisim::Fleet fleet = qorvisim::Fleet::Generate(2, 1, "Amber-Field-9");
  for (bool older : {false, true}) {
    SCOPED_TRACE(older ? "over a readable file" : "new file");
    const fs::path path = dir_ / (older ? "older.json" : "new.json");
    if (older) {
      std::ofstream(path) << "{}";
      // Widens the existing file to 0744. Writing into a file that exists leaves its mode as it
      // was, so the save has to narrow it.
      fs::permissions(path, fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read);
    }
    std::string error;
    ASSERT_TRUE(fleet.Save(path.string(), &error)) << error;
    EXPECT_EQ(Mode(path), kOwnerOnly);
    // The narrow mode must not cost the owner access: the same file is read back and still holds
    // its users.
    std::string error2;
    auto loaded = qorvisim::Fleet::Load(path.string(), &error2);
    ASSERT_TRUE(loaded) << error2;
    EXPECT_EQ(loaded->users.size(), fleet.users.size());
  }
}

TEST_F(SecretFilesTest, TheKeyIsTheOwnersAloneAndTheCertificatePublic) {
  std::string key, cert, error;
  ASSERT_TRUE(qorvisim::Certificate::Ensure(dir_.string(), &key, &cert, &error)) << error;
  EXPECT_EQ(Mode(key), kOwnerOnly);
  EXPECT_NE(Mode(cert) & fs::perms::others_read, fs::perms::none);
}

TEST_F(SecretFilesTest, AnUnwritableFleetFileIsReported) {
  std::string error;
  // Nothing creates the folder "missing", so the file cannot be opened for writing.
  EXPECT_FALSE(qorvisim::Fleet::Generate(1, 1, "x").Save((dir_ / "missing" / "fleet.json").string(), &error));
  EXPECT_NE(error.find("cannot write"), std::string::npos);
}

}  // namespace
