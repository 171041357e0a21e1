// Shows the kit's main windows together on the desktop (a pop-up with a title
// bar and buttons, a message tip, the waiting window and a pop-up with the
// small controls) in one language and writes a screenshot:
// qorvi-uikit-gallery <english|chinese> <out.png>
#include <afxwin.h>

#include <string>

#include "ColorPicker.h"
#include "CxTextButton.h"
#include "DlgMsgTip.h"
#include "DlgPopupBase.h"
#include "DlgWaiting.h"
#include "GlobalFont.h"
#include "GuiCheckBox.h"
#include "Language.h"
#include "LogUtility.h"
#include "MySliderControl.h"
#include "PathManager.h"
#include "ProSliderCtrl.h"
#include "UIManager.h"
#include "WndGIF.h"
#include "qt/Pump.h"
#include "qw/BackBuffer.h"

namespace {

struct Texts {
  const wchar_t* caption;
  const wchar_t* body;
  const wchar_t* tip;
  const wchar_t* controlsCaption;
  const wchar_t* checks[3];
  const wchar_t* labels[4];
};

const Texts kEnglish{L"Vehicle settings",
                     L"Plate: A-12345    Group: North depot\nChannels: 4    Status: online",
                     L"The settings were sent to 3 vehicles. Do you want to keep this window open?",
                     L"Track replay",
                     {L"Show track points", L"Follow the vehicle", L"Loop playback"},
                     {L"Progress", L"Speed", L"Line colour", L"Loading"}};
const Texts kChinese{L"车辆设置",
                     L"车牌：粤A-12345    分组：北区车队\n通道数：4    状态：在线",
                     L"设置已下发到 3 台车辆。是否保持此窗口打开？",
                     L"轨迹回放",
                     {L"显示轨迹点", L"跟随车辆", L"循环播放"},
                     {L"进度", L"速度", L"轨迹颜色", L"加载中"}};

class MainWindow : public CWnd {
 protected:
  afx_msg void OnPaint() {
    CPaintDC dc(this);
    CUIManager::Instance().DrawMainWndBk(&dc, this);
  }
  afx_msg BOOL OnEraseBkgnd(CDC*) { return TRUE; }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(MainWindow, CWnd)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

class SettingsPopup : public CDlgPopupBase {
 public:
  explicit SettingsPopup(const Texts& texts) : CDlgPopupBase(454), texts_(texts) {}

  void DrawClient(CDC* pDC) override {
    CRect client;
    GetClientRect(&client);
    HGDIOBJ old = pDC->SelectObject(CGlobalFont::Instance().GetNormalFont());
    pDC->SetBkMode(TRANSPARENT);
    pDC->SetTextColor(RGB(60, 60, 60));
    CRect text(24, 52, client.right - 24, client.bottom - 60);
    pDC->DrawText(texts_.body, &text, DT_WORDBREAK | DT_NOPREFIX);
    pDC->SelectObject(old);
  }

 protected:
  BOOL OnInitDialog() override {
    CDlgPopupBase::OnInitDialog();
    SetWindowText(texts_.caption);
    CString ok, cancel;
    CLanguage::GetInstance()->GetText(ok, 10001);
    CLanguage::GetInstance()->GetText(cancel, 10003);
    okButton_.Create(ok, WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(0, 0, 80, 26), this, IDOK);
    cancelButton_.Create(cancel, WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(0, 0, 80, 26), this, IDCANCEL);
    okButton_.SetImages();
    cancelButton_.SetImages();
    return TRUE;
  }
  void OnSizeClient(UINT, int cx, int cy) override {
    if (!okButton_.GetSafeHwnd()) return;
    okButton_.MoveWindow(cx - 190, cy - 48, 80, 26);
    cancelButton_.MoveWindow(cx - 100, cy - 48, 80, 26);
  }

 private:
  Texts texts_;
  CCxTextButton okButton_;
  CCxTextButton cancelButton_;
};

// The small controls: check boxes in their states, the two sliders, the colour
// picker and the loading animation.
class ControlsPopup : public CDlgPopupBase {
 public:
  explicit ControlsPopup(const Texts& texts) : CDlgPopupBase(454), texts_(texts) {}

  void DrawClient(CDC* pDC) override {
    HGDIOBJ old = pDC->SelectObject(CGlobalFont::Instance().GetNormalFont());
    pDC->SetBkMode(TRANSPARENT);
    pDC->SetTextColor(RGB(60, 60, 60));
    for (int i = 0; i < 4; ++i) {
      CRect label(24, kRowTop[i], 110, kRowTop[i] + 24);
      pDC->DrawText(texts_.labels[i], &label, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    }
    pDC->SelectObject(old);
  }

 protected:
  BOOL OnInitDialog() override {
    CDlgPopupBase::OnInitDialog();
    SetWindowText(texts_.controlsCaption);
    for (int i = 0; i < 3; ++i) {
      checks_[i].Create(texts_.checks[i], WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(24, 46 + 24 * i, 220, 66 + 24 * i),
                        this, 100 + i);
      checks_[i].SetFont(CFont::FromHandle(CGlobalFont::Instance().GetNormalFont()));
    }
    checks_[0].SetCheck(1);
    checks_[2].SetCheck(1);
    checks_[2].EnableWindow(FALSE);

    progress_.Create(WS_CHILD | WS_VISIBLE | TBS_HORZ | TBS_NOTICKS, CRect(110, kRowTop[0], 480, kRowTop[0] + 24),
                     this, 110);
    progress_.SetRange(0, 100);
    progress_.SetPos(35);
    progress_.SetProgressRange();
    progress_.SetProgressPos(70);
    progress_.SetBackColor(RGB(255, 255, 255));
    speed_.Create(WS_CHILD | WS_VISIBLE | TBS_HORZ | TBS_AUTOTICKS, CRect(110, kRowTop[1], 300, kRowTop[1] + 30), this,
                  111);
    speed_.SetRange(1, 8);
    speed_.SetPos(4);
    picker_.Create(L"", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(110, kRowTop[2], 150, kRowTop[2] + 20), this, 112);
    picker_.SetColor(RGB(0, 120, 215));
    loading_.Create(CRect(0, 0, 10, 10), this);
    loading_.SetBkColor(RGB(255, 255, 255));
    loading_.Load(GetCurThemeFolder() + L"loading.gif");
    loading_.MoveWindow(110, kRowTop[3], 72, 72);
    loading_.ShowWindow(SW_SHOW);
    return TRUE;
  }

 private:
  static constexpr int kRowTop[4] = {130, 160, 198, 228};
  Texts texts_;
  CGuiCheckBox checks_[3];
  CProSliderCtrl progress_;
  CmySliderControl speed_;
  CColorPicker picker_;
  CWndGIF loading_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  const std::string language = argv[1];
  const Texts& texts = language == "chinese" ? kChinese : kEnglish;
  CLanguage::GetInstance()->SetLangFile(CString(GetModuleFolder()) + L"Language\\" + CString(language.c_str()));
  CUIManager::Instance().SetThemeFolder(GetCurThemeFolder());
  qw::SetVirtualDesktopSize(1100, 660);

  CWinApp app(L"QorviClient");
  MainWindow main;
  main.CreateEx(0, AfxRegisterWndClass(0), L"QorviClient", WS_POPUP | WS_VISIBLE, 0, 0, 1100, 660, nullptr, nullptr);
  app.m_pMainWnd = &main;
  AfxSetThread(&app);

  SettingsPopup popup(texts);
  popup.Create(454, &main);
  popup.MoveWindow(40, 60, 420, 230);
  popup.ShowWindow(SW_SHOW);

  CDlgMsgTip tip(CDlgMsgTip::TIP_CONFIRM, &main);
  tip.SetMessage(texts.tip, L"");
  tip.Create(CDlgMsgTip::IDD, &main);
  CRect tipRect;
  tip.GetWindowRect(&tipRect);
  tip.MoveWindow(500, 60, tipRect.Width(), tipRect.Height());
  tip.ShowWindow(SW_SHOW);

  ControlsPopup controls(texts);
  controls.Create(454, &main);
  controls.MoveWindow(40, 320, 520, 320);
  controls.ShowWindow(SW_SHOW);

  CDlgWaiting::Start();
  CDlgWaiting::GetInstance()->Show(1);
  for (int i = 0; i < 50; ++i) {
    qt::PumpUntilIdle();
    Sleep(20);  // the waiting window paints on its own thread
  }
  const bool written = qw::ScreenshotDesktopPng(argv[2]);
  CDlgWaiting::GetInstance()->Show(0);
  CDlgWaiting::Shutdown();
  controls.DestroyWindow();
  tip.DestroyWindow();
  popup.DestroyWindow();
  AfxSetThread(nullptr);
  main.DestroyWindow();
  return written ? 0 : 1;
}
