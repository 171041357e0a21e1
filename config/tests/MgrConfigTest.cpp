#include "MgrConfig.h"

#include <gtest/gtest.h>

#include "ConfigMapMarker.h"
#include "ConfigSystemName.h"
#include "LanguageTestFolder.h"
#include "MgrLogo.h"

namespace {

class MgrConfigTest : public ::testing::Test {
 protected:
  MgrConfigTest()
      : m_data(LanguageTestFolder::ToWindows((m_root.Native() / "lumbo").wstring()).c_str()),
        m_mgr(CString(m_root.Windows().c_str()) + L"bin\\", m_data) {
    std::filesystem::create_directories(m_root.Native() / "lumbo");
  }
  LanguageTestFolder m_root;
  CString m_data;
  CMgrConfig m_mgr;
};

TEST_F(MgrConfigTest, BeforeLoginTheUserFolderIsTheDataFolder) {
  EXPECT_EQ(m_mgr.GetUserFolder(), m_data);
  EXPECT_TRUE(m_mgr.GetPreviewFolder().IsEmpty());
}

TEST_F(MgrConfigTest, AfterLoginFoldersAreNamedByUserAndServer) {
  m_mgr.InitFolders(1, L"admin", L"srv1");
  EXPECT_EQ(m_mgr.GetUserFolder(), m_data + L"\\admin_srv1");
  EXPECT_EQ(m_mgr.GetPreviewFolder(), m_data + L"\\admin_srv1\\Preview\\");
  EXPECT_TRUE(std::filesystem::is_directory(m_root.Native() / "lumbo/admin_srv1/Preview"));
  EXPECT_TRUE(std::filesystem::is_directory(m_root.Native() / "lumbo/admin_srv1/MarkerPicture"));
  EXPECT_EQ(m_mgr.GetAlarmWavFolder(), CString(m_root.Windows().c_str()) + L"bin\\AlarmWav\\");
  EXPECT_FALSE(std::filesystem::exists(m_root.Native() / "bin/AlarmWav"));
  EXPECT_EQ(CConfigMapMarker::GetInstance()->GetIniPath(), m_data + L"\\admin_srv1\\MapMarker.ini");
}

TEST_F(MgrConfigTest, UserNamesCannotLeaveTheDataFolder) {
  m_mgr.InitFolders(1, L"../x", L"a:b\\c");
  EXPECT_EQ(m_mgr.GetUserFolder(), m_data + L"\\___x_a_b_c");
  for (const auto& entry : std::filesystem::directory_iterator(m_root.Native())) {
    EXPECT_EQ(entry.path().filename(), "lumbo");
  }
}

// A fresh account: nothing of the data folder's path exists yet.
TEST(MgrConfigFirstStartTest, TheWholeFolderChainIsMade) {
  LanguageTestFolder root;
  const CString data = LanguageTestFolder::ToWindows((root.Native() / "home/.config/lumbo").wstring()).c_str();
  CMgrConfig mgr(CString(root.Windows().c_str()) + L"bin\\", data);
  mgr.InitFolders(1, L"admin", L"srv1");
  for (const char* folder : {"VideoPollGroup", "Preview", "DevUserInfo", "AlarmAction", "MarkerPicture"}) {
    EXPECT_TRUE(std::filesystem::is_directory(root.Native() / "home/.config/lumbo/admin_srv1" / folder)) << folder;
  }
}

TEST(FolderComponentTest, PlainNamesStayAsTheyAre) {
  EXPECT_EQ(CMgrConfig::ToFolderComponent(L"张三 user.1"), CString(L"张三 user.1"));
  EXPECT_EQ(CMgrConfig::ToFolderComponent(L"a\tb/.."), CString(L"a_b___"));
}

TEST(LogoTest, LogoPrecedenceAndDownloadCommit) {
  LanguageTestFolder root;
  CMgrLogo logo;
  logo.SetFolder((root.Windows() + L"user").c_str(), (root.Windows() + L"bin\\").c_str());
  CString path = logo.GetLogoPath();
  EXPECT_EQ(logo.GetLogoKind(), CMgrLogo::LOGO_SERVER);
  EXPECT_EQ(path, CString((root.Windows() + L"user\\logo\\svrlogo.png").c_str()));
  EXPECT_FALSE(logo.CommitDownload());
  root.Write("user/logo/svrlogo.png.tmp", "new");
  EXPECT_TRUE(logo.CommitDownload());
  EXPECT_TRUE(std::filesystem::exists(root.Native() / "user/logo/svrlogo.png"));
  root.Write("bin/Theme/Logo/logo_ex.png", "skin");
  logo.GetLogoPath();
  EXPECT_EQ(logo.GetLogoKind(), CMgrLogo::LOGO_SKIN);
  root.Write("user/logo/logo.png", "");
  logo.GetLogoPath();
  EXPECT_EQ(logo.GetLogoKind(), CMgrLogo::LOGO_USER);
  EXPECT_EQ(logo.GetServerLogoUrl(L"http://h:80/"), CString(L"http://h:80/product/lumbo/install/logo.png"));
}

TEST(SystemNameTest, FixedNameOverridesTheUserFile) {
  LanguageTestFolder root;
  root.Write("bin/logo.ini", "[NAME]\nNAME=Fleet\n[LOGO]\nLEFTRIGHT=1\n");
  std::filesystem::create_directories(root.Native() / "user");
  CConfigSystemName name;
  name.SetFolder((root.Windows() + L"user").c_str(), (root.Windows() + L"bin\\").c_str());
  name.SetLogoPosition(0);
  EXPECT_FALSE(name.IsSystemNameEditable());
  EXPECT_EQ(name.GetSystemName(), CString(L"Fleet"));
  EXPECT_EQ(name.GetLogoPosition(), 1);
  EXPECT_EQ(name.GetServerLogoIniUrl(L"http://h:80/"), CString(L"http://h:80/product/lumbo/install/logo.ini"));
}

}  // namespace
