// "Upgrade\Upgrade.exe": our stand-in for the outside upgrade program that the
// client starts when the server offers a newer client. It shows the server's
// notes on that client in the client's own upgrade window and ends with the
// operator's answer (0 upgrade now, 1 later); fetching and installing the new
// files is the real program's part and is not done here.
//
// Its one argument, from the client: "<client file>;lumbo;<server>,<port>;lumbo;<web port>".
#include <afxole.h>
#include <combaseapi.h>
#include <afxwin.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "DlgUgrade.h"
#include "LangMgr.h"
#include "Language.h"
#include "LogUtility.h"
#include "PathManager.h"
#include "UIManager.h"
#include "UpgradeManifest.h"
#include "WebBrowser2.h"
#include "qw/Presenter.h"

namespace {

struct UpgradeArguments {
  CString server;
  int webPort = 0;
};

bool ParseUpgradeArguments(const CString& text, UpgradeArguments* arguments) {
  const int first = text.Find(L";lumbo;");
  const int second = first < 0 ? -1 : text.Find(L";lumbo;", first + 7);
  if (second < 0) return false;
  const CString server = text.Mid(first + 7, second - first - 7);
  const int comma = server.ReverseFind(L',');
  arguments->server = comma < 0 ? server : server.Left(comma);
  arguments->webPort = _wtoi(text.Mid(second + 7));
  return !arguments->server.IsEmpty() && arguments->webPort > 0 && arguments->webPort < 65536;
}

// The program lies in the client's "Upgrade" folder: the client's folder,
// with its language files and skin, is the one above.
void UseClientFolder(const char* program) {
  if (std::getenv("QORVI_PROGRAM_DIR") != nullptr) return;
  std::error_code unknown;
  const std::filesystem::path self = std::filesystem::canonical(std::filesystem::path(program), unknown);
  if (!unknown) setenv("QORVI_PROGRAM_DIR", self.parent_path().parent_path().c_str(), 1);
}

// The browser's library, loaded and asked for its class now, gets its engine
// ready while the window is made.
void PreloadBrowser() {
  IClassFactory* factory = nullptr;
  if (SUCCEEDED(CoGetClassObject(CWebBrowser2::GetClsid(), CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory,
                                 reinterpret_cast<void**>(&factory)))) {
    factory->Release();
  }
}

}  // namespace

int main(int argc, char** argv) {
  UpgradeArguments arguments;
  if (argc != 2 || !ParseUpgradeArguments(CString(argv[1]), &arguments)) {
    std::fprintf(stderr, "Upgrade: expected \"<client>;lumbo;<server>,<port>;lumbo;<web port>\"\n");
    return 2;
  }
  UseClientFolder(argv[0]);
  if (qw::StartPresenter() != qw::PresenterKind::X11) {
    std::fprintf(stderr, "Upgrade: no display to show the window on (set DISPLAY)\n");
    return 1;
  }
  CWinApp app(L"Upgrade");
  AfxSetThread(&app);
  AfxOleInit();
  PreloadBrowser();
  CUIManager::Instance().SetThemeFolder(GetCurThemeFolder());
  CString languageFile;
  CLanguage::GetInstance()->SetLangFile(CLangMgr::GetInstance()->GetLangFilePath(languageFile));

  // The notes page lies at the manifest's page address on the server's web port.
  CUpgradeManifest manifest;
  manifest.Read(GetModuleFolder());
  CString url;
  url.Format(L"https://%s:%d/%s", arguments.server.GetString(), arguments.webPort,
             manifest.GetPageAddress().GetString());
  CDlgUgrade dialog(url);
  const INT_PTR answer = dialog.DoModal();
  AfxSetThread(nullptr);
  qw::StopPresenter();
  return answer == IDOK ? 0 : 1;
}
