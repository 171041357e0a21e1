/*
 * Checks how the top bar finds, downloads, shows and drops its logo, and how the logo dialogs
 * replace it, using real files and a small HTTP server on the loopback address. The fixture points
 * the shared logo, system name and theme objects at a fresh folder, which has to happen before a
 * bar or dialog is created. Downloads run on another thread and report through the bar's message
 * queue, so a test pumps with AwaitDownloads before it looks at the results. The dialog tests
 * collect notifications in a recorder window and pass them on to the bar by hand. Modal windows
 * block their caller, so their answers are prepared beforehand.
 */
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <chrono>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "AboutDlg.h"
#include "ConfigSystemName.h"
#include "DlgLogoSetup.h"
#include "DlgLogoSetupNew.h"
#include "MenuCommandIds.h"
#include "DlgTopTag.h"
#include "ImgBase.h"
#include "MgrLogo.h"
#include "PathManager.h"
#include "Language.h"
#include "ShellTestSupport.h"
#include "qt/Loopback.h"
#include "qt/MessageRecorder.h"
#include "qt/ModalCloser.h"
#include "qt/ModalScript.h"
#include "qt/Pump.h"
#include "qt/TipCloser.h"
#include "qw/Profile.h"

namespace fs = std::filesystem;

namespace {

// Answers GETs on a loopback port with fixed replies by path (404 for any
// other) until it is destroyed.
class FileServer {
 public:
  // The port is already listening when the thread starts, so BaseUrl is valid once the constructor
  // returns and an early connection waits in the backlog until it is accepted.
  explicit FileServer(std::map<std::string, std::string> replies) : m_replies(std::move(replies)) {
    m_listener = qt::ListenOnLoopback(4, &m_port);
    m_thread = std::thread([this] { Serve(); });
  }
  ~FileServer() {
    // Wakes the thread if it is blocked in accept, which then fails and lets Serve return. Without
    // it the join below could wait forever.
    shutdown(m_listener, SHUT_RDWR);
    close(m_listener);
    m_thread.join();
  }
  CString BaseUrl() const {
    CString url;
    url.Format(L"http://127.0.0.1:%u/", m_port);
    return url;
  }
  // Builds a complete reply. A nonzero announced size replaces the true length: a body of 1000
  // bytes announced as 1500 ends 500 bytes early when the connection closes, which is how the
  // tests cut a transfer short.
  static std::string Ok(const std::string& body, size_t announced = 0) {
    return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(announced ? announced : body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
  }

 private:
  // Serves one connection at a time and closes it after a single reply, matching the Connection:
  // close header. It ends when accept fails.
  void Serve() {
    for (;;) {
      const int client = accept(m_listener, nullptr, nullptr);
      if (client < 0) return;
      std::string request;
      char buffer[1024];
      // The headers may arrive in several pieces, so the search for the blank line that ends them
      // runs over everything received so far. A client that hangs up early ends the loop too.
      while (request.find("\r\n\r\n") == std::string::npos) {
        const ssize_t got = recv(client, buffer, sizeof(buffer), 0);
        if (got <= 0) break;
        request.append(buffer, got);
      }
      std::istringstream line(request);
      std::string verb, path;
      // The request line reads like "GET /product/lumbo/install/logo.png HTTP/1.1", so the second
      // word is the path. The keys of the reply map therefore start with a slash.
      line >> verb >> path;
      auto found = m_replies.find(path);
      const std::string reply = found != m_replies.end()
                                    ? found->second
                                    : "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
      for (size_t sent = 0; sent < reply.size();) {
        // send may take only part of the data, so the loop goes on from where it stopped.
        // MSG_NOSIGNAL makes a client that has hung up an ordinary error here instead of a SIGPIPE
        // that would end the test program.
        const ssize_t put = send(client, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
        if (put <= 0) break;
        sent += put;
      }
      close(client);
    }
  }

  // Filled before the thread starts and only read afterwards, so it needs no lock.
  std::map<std::string, std::string> m_replies;
  int m_listener = -1;
  unsigned m_port = 0;
  std::thread m_thread;
};

// A top bar whose web address is set by the test, so that its downloads go to the FileServer.
class CLogoTopTag : public CDlgTopTag {
 public:
  CString webBase;

 protected:
  CString GetWebBaseUrl() const override { return webBase; }
};

// Returns the file's bytes, or an empty string if it cannot be opened. Profile writes may still be
// held in memory, so they are flushed first and an ini file is read as last written.
std::string ReadFile(const fs::path& path) {
  qw::FlushProfileFiles();
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

class TopBarLogoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const fs::path base = shelltest::UseTestFolders();
    // The counter gives each test a folder of its own, logo-1, logo-2 and so on, so no test sees
    // the logos of another.
    root_ = base / ("logo-" + std::to_string(++s_round));
    fs::create_directories(root_ / "user");
    fs::create_directories(root_ / "program" / "Theme" / "Logo");
    CString user((root_ / "user").c_str());
    CString programFolder(((root_ / "program").string() + "/").c_str());
    CMgrLogo::GetInstance()->SetFolder(user, programFolder);
    CConfigSystemName::GetInstance()->SetFolder(user, programFolder);
    UsePrivateTheme();
    const char* installed = std::getenv("QORVI_PROGRAM_DIR");
    ASSERT_NE(installed, nullptr);
    // An installed logo serves as the valid picture throughout. An empty result would mean that it
    // is missing, and the comparisons made with it would prove nothing.
    picture_ = ReadFile(fs::path(installed) / "Theme" / "Logo" / "logo_ex.png");
    ASSERT_FALSE(picture_.empty());
    // The name that must survive every download that fails.
    std::ofstream(root_ / "user" / "logo.ini") << "[NAME]\nNAME=Old Name\n";
  }
  void TearDown() override {
    // Tests may have destroyed the bar and its parent themselves or never made them, hence the
    // checks. The bar goes first because it is a child of the parent window.
    if (bar_ && bar_->GetSafeHwnd()) bar_->DestroyWindow();
    if (parent_.GetSafeHwnd()) parent_.DestroyWindow();
    qt::PumpUntilIdle();
    // The path manager is shared by the whole process, so later tests would otherwise look for the
    // theme in this test's folder.
    CPathManager::GetInstance()->m_strThemeFolder = savedTheme_;
  }

  // The logo dialogs keep their working copies (the login picture's preview,
  // the chosen pictures) in the theme folder; the installed one is shared with
  // every other test program running at the same time.
  void UsePrivateTheme() {
    savedTheme_ = CPathManager::GetInstance()->GetThemeFolder();
    std::string installed{CT2A(savedTheme_)};
    // The theme folder may be written with backslashes, which std::filesystem does not take as
    // separators on this platform.
    std::replace(installed.begin(), installed.end(), '\\', '/');
    const fs::path theme = root_ / "program" / "Theme" / "Default";
    CopyTheme(installed, theme);
    CPathManager::GetInstance()->m_strThemeFolder = CString((theme.string() + "/").c_str());
  }

  // Another program's working copy may vanish from the shared folder while it
  // is copied: such a file is left out, the installed pictures are all there.
  static void CopyTheme(const fs::path& from, const fs::path& to) {
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(from)) {
      std::error_code vanished;
      const fs::path target = to / fs::relative(entry.path(), from);
      // With an error code these calls report a vanished entry instead of throwing. is_directory
      // then answers false, and copy_file fails quietly in the other branch.
      if (entry.is_directory(vanished)) {
        fs::create_directories(target);
      } else {
        fs::create_directories(target.parent_path());
        fs::copy_file(entry.path(), target, vanished);
      }
    }
  }

  // Can be called again within a test once the bar and its parent have been destroyed; the new bar
  // then replaces the old object.
  void MakeBar(const CString& webBase) {
    ASSERT_TRUE(parent_.CreateEx(0, AfxRegisterWndClass(0), L"", WS_POPUP, 0, 0, 1400, 200, nullptr, nullptr));
    bar_ = std::make_unique<CLogoTopTag>();
    // Set before the window is created, so that there is no moment at which the bar could ask for
    // an address and not get the test's.
    bar_->webBase = webBase;
    ASSERT_TRUE(bar_->Create(CDlgTopTag::IDD, &parent_));
    bar_->MoveWindow(0, 0, 1400, 68);
  }

  // Pumps until the bar has no download running (the transfer runs on a
  // thread of its own and reports through the bar's queue).
  void AwaitDownloads() {
    // The limit turns a transfer that never ends into a failed assertion below instead of a
    // hanging test. The short sleep leaves the processor to the transfer's thread between pumps.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (bar_->GetDownloadKind() != CDlgTopTag::DOWN_NONE && std::chrono::steady_clock::now() < limit) {
      qt::PumpUntilIdle();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_EQ(bar_->GetDownloadKind(), CDlgTopTag::DOWN_NONE);
  }

  fs::path LogoFolder() const { return root_ / "user" / "logo"; }
  // Judges by size: an image that is cleared or was never loaded counts as no logo.
  bool HasLogo() { return bar_->GetLogo()->GetWidth() != 0 && bar_->GetLogo()->GetHeight() != 0; }

  static inline int s_round = 0;
  fs::path root_;
  CString savedTheme_;
  std::string picture_;
  CWnd parent_;
  std::unique_ptr<CLogoTopTag> bar_;
};

TEST_F(TopBarLogoTest, ALocalLogoIsShownWithoutAnyDownload) {
  // The server does offer a logo, so the checks show that the bar chose not to ask for it.
  FileServer server({{"/product/lumbo/install/logo.png", FileServer::Ok(picture_)}});
  const struct {
    fs::path file;
  } cases[] = {{LogoFolder() / "logo.png"}, {root_ / "program" / "Theme" / "Logo" / "logo_ex.png"}};
  for (const auto& c : cases) {
    // In the second round this takes away the user's logo written in the first, leaving the
    // program's logo_ex.png as the local one to find.
    fs::remove(LogoFolder() / "logo.png");
    std::ofstream(c.file, std::ios::binary) << picture_;
    MakeBar(server.BaseUrl());
    bar_->OnAfterLogin();
    EXPECT_EQ(bar_->GetDownloadKind(), CDlgTopTag::DOWN_NONE) << c.file;
    EXPECT_TRUE(HasLogo()) << c.file;
    // A download would have left this file.
    EXPECT_FALSE(fs::exists(LogoFolder() / "svrlogo.png")) << c.file;
    bar_->SendMessage(WM_TOPTAG_CLEAR_LOGO);
    EXPECT_FALSE(HasLogo()) << "cleared";
    bar_->DestroyWindow();
    parent_.DestroyWindow();
  }
}

TEST_F(TopBarLogoTest, TheServerLogoAndNameAreInstalledOnceComplete) {
  FileServer server({{"/product/lumbo/install/logo.png", FileServer::Ok(picture_)},
                     {"/product/lumbo/install/logo.ini", FileServer::Ok("[NAME]\nNAME=Harbour Fleet\n[LOGO]\nLEFTRIGHT=1\n")}});
  // An old server logo is in place, so the later comparison proves that it was replaced and not
  // merely that a file exists.
  std::ofstream(LogoFolder() / "svrlogo.png", std::ios::binary) << "an older logo";
  MakeBar(server.BaseUrl());
  bar_->OnAfterLogin();
  // Checked before any pumping: the end of the transfer is reported through the queue, so the
  // download still counts as running here.
  EXPECT_EQ(bar_->GetDownloadKind(), CDlgTopTag::DOWN_LOGO);
  AwaitDownloads();
  EXPECT_EQ(ReadFile(LogoFolder() / "svrlogo.png"), picture_);
  // The transfer goes to a temporary file, which must be gone once the logo is installed.
  EXPECT_FALSE(fs::exists(CMgrLogo::GetInstance()->GetDownloadTempFile().GetString()));
  EXPECT_TRUE(HasLogo());
  EXPECT_EQ(CConfigSystemName::GetInstance()->GetSystemName(), CString(L"Harbour Fleet"));
  EXPECT_EQ(CConfigSystemName::GetInstance()->GetLogoPosition(), 1);
  EXPECT_FALSE(fs::exists(CConfigSystemName::GetInstance()->GetDownloadTempFile().GetString()));

  // A reload of a server logo downloads again; the name is not fetched twice.
  bar_->SendMessage(WM_TOPTAG_RELOAD_LOGO);
  EXPECT_EQ(bar_->GetDownloadKind(), CDlgTopTag::DOWN_LOGO);
  AwaitDownloads();
  EXPECT_TRUE(HasLogo());
}

// A file that did not arrive whole must not replace the old one. In the first two cases the logo
// fails, and the name stays old although its own reply is complete. In the third the logo is
// complete and installed, and only the name keeps its old value.
TEST_F(TopBarLogoTest, BrokenTransfersLeaveTheOldFilesAsTheyWere) {
  const std::string ini = "[NAME]\nNAME=Harbour Fleet\n";
  const struct {
    const char* name;
    std::string logoReply;
    std::string iniReply;
    std::string logoAfter;
    const wchar_t* nameAfter;
  } cases[] = {
      {"logo refused", "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n", FileServer::Ok(ini), "an older logo",
       L"Old Name"},
      {"logo cut short", FileServer::Ok(picture_, picture_.size() + 500), FileServer::Ok(ini), "an older logo",
       L"Old Name"},
      {"name cut short", FileServer::Ok(picture_), FileServer::Ok(ini, ini.size() + 100), picture_, L"Old Name"},
  };
  for (const auto& c : cases) {
    // Both old files are written again for each case, so that no case depends on what the one
    // before it left.
    std::ofstream(root_ / "user" / "logo.ini") << "[NAME]\nNAME=Old Name\n";
    std::ofstream(LogoFolder() / "svrlogo.png", std::ios::binary) << "an older logo";
    // A new server for each case, and so a new port. It lives until the end of the round, after
    // the bar that uses it has been destroyed.
    FileServer server({{"/product/lumbo/install/logo.png", c.logoReply}, {"/product/lumbo/install/logo.ini", c.iniReply}});
    MakeBar(server.BaseUrl());
    bar_->OnAfterLogin();
    AwaitDownloads();
    EXPECT_EQ(ReadFile(LogoFolder() / "svrlogo.png"), c.logoAfter) << c.name;
    EXPECT_EQ(CConfigSystemName::GetInstance()->GetSystemName(), CString(c.nameAfter)) << c.name;
    bar_->DestroyWindow();
    parent_.DestroyWindow();
  }
}

}  // namespace

TEST_F(TopBarLogoTest, LogoSettingsReplaceTheUserLogoAndTheChoiceSurvivesARestart) {
  MakeBar(L"");
  const fs::path chosen = root_ / "chosen.png";
  std::ofstream(chosen, std::ios::binary) << picture_;
  // Receives the dialog's messages in place of the bar, so the bar keeps its state until the test
  // passes them on further down.
  qt::MessageRecorder notified;
  qt::ModalCloser closer;  // the message tips
  {
    CDlgLogoSetup dialog(bar_.get());
    dialog.SetNotifyWnd(notified.hwnd());
    ASSERT_TRUE(dialog.Create(CDlgLogoSetup::IDD, bar_.get()));
    qt::ModalScript script;
    // The answer is queued first, because ChooseClientLogo opens a modal file dialog and returns
    // only once it has been answered.
    script.AnswerFileDialog(chosen.wstring());
    dialog.ChooseClientLogo();
    static_cast<CComboBox*>(dialog.GetDlgItem(CDlgLogoSetup::IDC_POSITION))->SetCurSel(1);
    closer.CloseNext(IDOK);
    dialog.Save();
    dialog.DestroyWindow();
  }
  std::vector<UINT> logoMessages;
  for (UINT id : notified.MessageIds()) {
    // Other messages reach the recorder too; only these two matter here, and their order does:
    // clear first, then reload.
    if (id == WM_TOPTAG_CLEAR_LOGO || id == WM_TOPTAG_RELOAD_LOGO) logoMessages.push_back(id);
  }
  EXPECT_EQ(logoMessages, (std::vector<UINT>{WM_TOPTAG_CLEAR_LOGO, WM_TOPTAG_RELOAD_LOGO}));
  EXPECT_EQ(ReadFile(LogoFolder() / "logo.png"), picture_);
  // No intermediate copy may stay beside the installed logo.
  EXPECT_FALSE(fs::exists(LogoFolder() / "logo.png.tmp"));
  EXPECT_EQ(CConfigSystemName::GetInstance()->GetLogoPosition(), 1);

  // The bar reloads the user's logo when told.
  bar_->SendMessage(WM_TOPTAG_CLEAR_LOGO);
  EXPECT_FALSE(HasLogo());
  bar_->SendMessage(WM_TOPTAG_RELOAD_LOGO);
  EXPECT_TRUE(HasLogo());

  // Opened again, as after a restart: the logo and its position are there; an
  // emptied path removes the logo.
  CDlgLogoSetup again(bar_.get());
  again.SetNotifyWnd(notified.hwnd());
  ASSERT_TRUE(again.Create(CDlgLogoSetup::IDD, bar_.get()));
  CString shown;
  again.GetDlgItemTextW(CDlgLogoSetup::IDC_LOGO_PATH, shown);
  EXPECT_EQ(shown, CMgrLogo::GetInstance()->GetUserLogoFile());
  EXPECT_EQ(static_cast<CComboBox*>(again.GetDlgItem(CDlgLogoSetup::IDC_POSITION))->GetCurSel(), 1);
  again.SetDlgItemTextW(CDlgLogoSetup::IDC_LOGO_PATH, L"");
  closer.CloseNext(IDOK);
  again.Save();
  // One tip for each of the two saves.
  EXPECT_EQ(closer.Closed(), 2);
  EXPECT_FALSE(fs::exists(LogoFolder() / "logo.png"));
  again.DestroyWindow();
}

// The variant of the logo settings: a login picture it cannot compare is
// refused; the user's logo is replaced only by a chosen copy, and its
// messages go to its own notify window alone.
TEST_F(TopBarLogoTest, LogoSettingsVariantRefusesUncomparablePicturesAndKeepsAnUnreplacedLogo) {
  MakeBar(L"");
  const fs::path garbage = root_ / "garbage.png";
  std::ofstream(garbage, std::ios::binary) << "not a picture";
  const fs::path other = root_ / "other.png";
  std::ofstream(other, std::ios::binary) << picture_;
  fs::create_directories(LogoFolder());
  std::ofstream(LogoFolder() / "logo.png", std::ios::binary) << picture_;
  qt::MessageRecorder notified;
  {
    CDlgLogoSetupNew dialog(bar_.get());
    dialog.SetNotifyWnd(notified.hwnd());
    ASSERT_TRUE(dialog.Create(CDlgLogoSetup::IDD, bar_.get()));
    const struct {
      fs::path chosen;
      CString text;
    } refusals[] = {{garbage, LangText(80014)}, {other, LangText(80013)}};
    // The first file cannot be read as a picture and gets text 80014; the second is a readable PNG
    // that does not match the login picture and gets 80013.
    for (const auto& refusal : refusals) {
      // A new closer for each file, so that its list holds the tip of this refusal alone.
      TipCloser tips;
      dialog.AcceptLoginPicture(CString(refusal.chosen.c_str()));
      qt::PumpUntilIdle();
      ASSERT_EQ(tips.Messages().size(), 1u) << refusal.chosen;
      EXPECT_EQ(tips.Messages()[0], refusal.text);
      CString shown;
      dialog.GetDlgItemTextW(CDlgLogoSetup::IDC_LOGIN_PATH, shown);
      EXPECT_TRUE(shown.IsEmpty());
    }
    // The logo path left as it was and nothing chosen: the logo stays, the
    // position is the user's.
    ::DeleteFileW(CPathManager::GetInstance()->GetThemeFolder() + L"tempLogo.png");
    static_cast<CComboBox*>(dialog.GetDlgItem(CDlgLogoSetup::IDC_POSITION))->SetCurSel(1);
    TipCloser tips;
    dialog.Save();
    qt::PumpUntilIdle();
    // Saving without a new logo still succeeds, and the success tip is the only one.
    EXPECT_EQ(tips.Messages(), (std::vector<CString>{LangText(10010)}));
    EXPECT_EQ(ReadFile(LogoFolder() / "logo.png"), picture_);
    EXPECT_EQ(CConfigSystemName::GetInstance()->GetLogoPosition(), 1);
    // An emptied path removes it.
    dialog.SetDlgItemTextW(CDlgLogoSetup::IDC_LOGO_PATH, L"");
    dialog.Save();
    qt::PumpUntilIdle();
    EXPECT_FALSE(fs::exists(LogoFolder() / "logo.png"));
    dialog.DestroyWindow();
  }
  std::vector<UINT> logoMessages;
  for (UINT id : notified.MessageIds()) {
    if (id == WM_TOPTAG_CLEAR_LOGO || id == WM_TOPTAG_RELOAD_LOGO) logoMessages.push_back(id);
  }
  // One pair for each save: the first is sent although the logo file did not change, the second
  // after it was removed.
  EXPECT_EQ(logoMessages, (std::vector<UINT>{WM_TOPTAG_CLEAR_LOGO, WM_TOPTAG_RELOAD_LOGO, WM_TOPTAG_CLEAR_LOGO,
                                             WM_TOPTAG_RELOAD_LOGO}));

  // Without a notify window nothing reaches the bar.
  std::ofstream(LogoFolder() / "logo.png", std::ios::binary) << picture_;
  bar_->SendMessage(WM_TOPTAG_RELOAD_LOGO);
  ASSERT_TRUE(HasLogo());
  CDlgLogoSetupNew unnotified(bar_.get());
  ASSERT_TRUE(unnotified.Create(CDlgLogoSetup::IDD, bar_.get()));
  TipCloser tips;
  unnotified.SetDlgItemTextW(CDlgLogoSetup::IDC_LOGO_PATH, L"");
  unnotified.Save();
  // Save was given an emptied path, but the bar hears nothing of it and goes on showing the
  // picture it has already loaded.
  EXPECT_TRUE(HasLogo());
  unnotified.DestroyWindow();
}

// A refused login picture never takes the place of the one accepted before
// it: Save puts the last accepted picture in place for every user of the skin.
TEST_F(TopBarLogoTest, LogoSettingsSaveTheLastAcceptedLoginPictureNeverARefusedOne) {
  MakeBar(L"");
  const fs::path theme = root_ / "program" / "Theme" / "Default";
  // The present login picture doubles as the accepted one, since it is sure to match itself. If
  // Save took the refused file instead, the bytes in login_bg.png would differ from these.
  const std::string current = ReadFile(theme / "login_bg.png");
  ASSERT_FALSE(current.empty());
  const fs::path accepted = root_ / "accepted.png";
  std::ofstream(accepted, std::ios::binary) << current;
  const fs::path garbage = root_ / "garbage.png";
  std::ofstream(garbage, std::ios::binary) << "not a picture";
  const fs::path otherSize = root_ / "other-size.png";
  std::ofstream(otherSize, std::ios::binary) << picture_;
  const struct {
    fs::path refused;
    int tip;
  } cases[] = {{garbage, 80014}, {otherSize, 80013}};
  qt::MessageRecorder notified;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.refused.string());
    CDlgLogoSetup dialog(bar_.get());
    dialog.SetNotifyWnd(notified.hwnd());
    ASSERT_TRUE(dialog.Create(CDlgLogoSetup::IDD, bar_.get()));
    TipCloser tips;
    qt::ModalScript script;
    script.AnswerFileDialog(accepted.wstring());
    // The answers are used in order: the first ChooseLoginPicture gets the accepted file, the
    // second the refused one.
    script.AnswerFileDialog(c.refused.wstring());
    dialog.ChooseLoginPicture();
    dialog.ChooseLoginPicture();
    dialog.Save();
    qt::PumpUntilIdle();
    // Accepting a picture shows no tip, so the list holds the refusal and then the success of
    // Save.
    EXPECT_EQ(tips.Messages(), (std::vector<CString>{LangText(c.tip), LangText(10010)}));
    CString shown;
    dialog.GetDlgItemTextW(CDlgLogoSetup::IDC_LOGIN_PATH, shown);
    EXPECT_EQ(CString(accepted.c_str()), shown);
    EXPECT_EQ(current, ReadFile(theme / "login_bg.png")) << "the accepted picture, not the refused one";
    dialog.DestroyWindow();
  }
}

TEST_F(TopBarLogoTest, AboutWindowOpensFromTheHelpMenuAndItsMessage) {
  MakeBar(L"");
  qt::ModalCloser closer;
  // Armed before each message, because SendMessage returns only after the modal window has closed.
  closer.CloseNext(IDOK);
  bar_->SendMessage(WM_COMMAND, ID_APP_ABOUT, 0);
  closer.CloseNext(IDOK);
  bar_->SendMessage(WM_TOPTAG_ABOUT, 0, 0);
  EXPECT_EQ(closer.Closed(), 2);
  // The year is passed in, so the expected line does not change with the calendar.
  EXPECT_EQ(CAboutDlg::YearsLine(2031), L"Copyright \u00A9 2012-2031");
  // A file that does not exist gives an empty version, not an error.
  EXPECT_TRUE(CAboutDlg::ReadFileVersion(L"/no/such/program").IsEmpty());
}

// The support link comes before OK in the window, yet OK has the keys when it
// opens: Space and Return close it.
TEST_F(TopBarLogoTest, AboutWindowOpensWithOkFocused) {
  shelltest::EnglishTexts english;
  // Without a text the link would not compete with OK for the focus, and the test would show
  // nothing.
  ASSERT_FALSE(LangText(39685).IsEmpty()) << "the link is shown";
  MakeBar(L"");
  qt::ModalCloser closer;
  HWND focus = nullptr, ok = nullptr;
  // The callback runs while the window is open, the only time when its focus and its OK button can
  // be asked for. Afterwards the two handles are only compared.
  closer.CloseNext(IDOK, [&](HWND about) {
    focus = ::GetFocus();
    ok = ::GetDlgItem(about, IDOK);
  });
  bar_->SendMessage(WM_TOPTAG_ABOUT, 0, 0);
  EXPECT_EQ(closer.Closed(), 1);
  // Checked on its own because the comparison below would also hold if both handles were null.
  EXPECT_NE(ok, nullptr);
  EXPECT_EQ(focus, ok);
}
