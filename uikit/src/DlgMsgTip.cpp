#include "DlgMsgTip.h"

#include <algorithm>

#include "ConfigSelvoINI.h"
#include "DrawHelpers.h"
#include "GlobalFont.h"
#include "ImgBase.h"
#include "Language.h"
#include "PathManager.h"

IMPLEMENT_DYNAMIC(CDlgMsgTip, CDlgPopupBase)

BEGIN_MESSAGE_MAP(CDlgMsgTip, CDlgPopupBase)
ON_BN_CLICKED(CDlgMsgTip::IDC_BUTTON_NO, OnNo)
ON_WM_DESTROY()
END_MESSAGE_MAP()

namespace {

constexpr int kBytesPerLine = 100;
constexpr UINT kMessageFormat = DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX | DT_EDITCONTROL;

CRect MessageRect(const CRect& client) {
  return CRect(client.left + 100, client.top + 75, client.right - 20, client.bottom - 60);
}

// The size measured in bytes counts 13 pixels a line; a taller font, or a word
// too long to break, wraps the message into more height than that: what the
// message lacks in the tip's text box.
int MissingMessageHeight(CWnd& tip, const CString& message) {
  if (message.IsEmpty()) return 0;
  CRect client;
  tip.GetClientRect(&client);
  const CRect box = MessageRect(client);
  CRect needed = box;
  CClientDC dc(&tip);
  HGDIOBJ oldFont = dc.SelectObject(CGlobalFont::Instance().GetNormalFont());
  dc.DrawText(message, &needed, kMessageFormat | DT_CALCRECT);
  dc.SelectObject(oldFont);
  return std::max(0, static_cast<int>(needed.Height() - box.Height()));
}

std::string ToAnsi(const CString& text) {
  const int size = WideCharToMultiByte(CP_ACP, 0, text, text.GetLength(), nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<size_t>(std::max(size, 0)), '\0');
  if (size > 0) WideCharToMultiByte(CP_ACP, 0, text, text.GetLength(), bytes.data(), size, nullptr, nullptr);
  return bytes;
}

}  // namespace

CDlgMsgTip::CDlgMsgTip(int nType, CWnd* pParent)
    : CDlgPopupBase(IDD, pParent), m_nType(nType), m_pImage(CreateImage(IMAGE_KIND_GDIPLUS)) {
  m_pImage->LoadFromFile(GetCurThemeFolder() + L"msg_tip.png");
}

CDlgMsgTip::~CDlgMsgTip() { ReleaseImage(m_pImage); }

void CDlgMsgTip::SetMessage(const CString& message, const CString& title) {
  m_strMessage = message;
  m_strTitle = title;
  const std::string bytes = ToAnsi(message);
  int width = 30;
  int lines = 0;
  size_t start = 0;
  while (start <= bytes.size()) {
    size_t end = bytes.find('\n', start);
    if (end == std::string::npos) end = bytes.size();
    size_t length = end - start;
    if (length > 0 && bytes[end - 1] == '\r') --length;
    if (length <= kBytesPerLine) {
      lines += 1;
      width = std::max(width, static_cast<int>(length));
    } else {
      width = kBytesPerLine;
      lines += static_cast<int>((length + kBytesPerLine - 1) / kBytesPerLine);
    }
    start = end + 1;
  }
  m_nLineWidth = width;
  m_nLineCount = lines < 4 ? 3 : std::min(lines, 50);
}

void CDlgMsgTip::DoDataExchange(CDataExchange* pDX) {
  CDlgPopupBase::DoDataExchange(pDX);
  DDX_Control(pDX, IDCANCEL, m_btnCancel);
  DDX_Control(pDX, IDOK, m_btnOK);
  DDX_Control(pDX, IDC_BUTTON_NO, m_btnNo);
}

BOOL CDlgMsgTip::OnInitDialog() {
  CDlgPopupBase::OnInitDialog();
  for (CCxTextButton* button : {&m_btnOK, &m_btnCancel, &m_btnNo}) {
    button->ShowWindow(SW_HIDE);
    button->SetImages();
  }
  // Untitled tips (nearly all of them) carry the program's name, so the task
  // bar and the window list tell whose question it is.
  const CWinApp* app = AfxGetApp();
  SetWindowText(m_strTitle.IsEmpty() && app && app->m_pszAppName ? CString(app->m_pszAppName) : m_strTitle);
  const CSize size = GetTipSize();
  MoveWindow(0, 0, size.cx, size.cy);
  if (const int missing = MissingMessageHeight(*this, m_strMessage)) MoveWindow(0, 0, size.cx, size.cy + missing);
  CenterWindow();
  return TRUE;
}

CString CDlgMsgTip::LanguageText(int id) const {
  CString text;
  return CLanguage::GetInstance()->GetText(text, id);
}

void CDlgMsgTip::DrawClient(CDC* pDC) {
  m_pImage->Draw(pDC->GetSafeHdc(), 50, 70, -1, -1);
  if (!m_strMessage.IsEmpty()) {
    CRect client;
    GetClientRect(&client);
    CRect text = MessageRect(client);
    HGDIOBJ oldFont = pDC->SelectObject(CGlobalFont::Instance().GetNormalFont());
    pDC->SetBkMode(TRANSPARENT);
    const int style = CConfigSelvoINI::GetInstance()->GetUIStyle();
    pDC->SetTextColor(style == 1 ? CPathManager::GetInstance()->GetTitleTextColor() : RGB(60, 60, 60));
    pDC->DrawText(m_strMessage, &text, kMessageFormat);
    pDC->SelectObject(oldFont);
  }
  LayoutButtons();
}

// The buttons are placed while the tip paints, once they have their pictures
// and the window its final size; placing them again changes nothing.
void CDlgMsgTip::LayoutButtons() {
  if (m_btnOK.IsWindowVisible() && (m_nType == TIP_INFO || m_btnCancel.IsWindowVisible())) return;
  m_btnOK.ShowWindow(SW_SHOW);
  // The tip opens with its first button focused, as a message box with its default button.
  if (!IsChild(GetFocus())) GotoDlgCtrl(&m_btnOK);
  if (m_nType == TIP_CONFIRM) {
    CenterCtrlsAtBottom(m_hWnd, {&m_btnOK, &m_btnCancel});
    m_btnOK.SetText(LanguageText(10001));
    m_btnCancel.SetText(LanguageText(10003));
    m_btnCancel.ShowWindow(SW_SHOW);
  } else if (m_nType == TIP_QUESTION) {
    m_btnOK.SetText(LanguageText(10028));
    m_btnNo.SetText(LanguageText(10029));
    m_btnCancel.SetText(LanguageText(10003));
    CenterCtrlsAtBottom(m_hWnd, {&m_btnOK, &m_btnNo, &m_btnCancel});
    m_btnCancel.ShowWindow(SW_SHOW);
    m_btnNo.ShowWindow(SW_SHOW);
  } else {
    m_btnOK.SetText(LanguageText(10001));
    CRect client, button;
    GetClientRect(&client);
    m_btnOK.GetClientRect(&button);
    MoveCtrl(client.Width() / 2 - button.Width() / 2, client.bottom - button.Height() - 12, &m_btnOK);
  }
}

// Return and Space press the button the user moved the focus to, OK when
// none has it; in a question, Y and N (with Alt or without) answer Yes and No
// whatever the language of the buttons.
BOOL CDlgMsgTip::PreTranslateMessage(MSG* pMsg) {
  const bool keyDown = pMsg->message == WM_KEYDOWN || pMsg->message == WM_SYSKEYDOWN;
  if (pMsg->message == WM_KEYDOWN && (pMsg->wParam == VK_SPACE || pMsg->wParam == VK_RETURN)) {
    PressFocusedButton();
    return TRUE;
  }
  if (keyDown && m_nType == TIP_QUESTION && (pMsg->wParam == 'Y' || pMsg->wParam == 'N')) {
    if (pMsg->wParam == 'Y') OnOK();
    else OnNo();
    return TRUE;
  }
  return CDlgPopupBase::PreTranslateMessage(pMsg);
}

void CDlgMsgTip::PressFocusedButton() {
  const HWND focus = ::GetFocus();
  for (CCxTextButton* button : {&m_btnOK, &m_btnNo, &m_btnCancel}) {
    if (button->GetSafeHwnd() == focus && button->IsWindowVisible()) {
      SendMessage(WM_COMMAND, MAKEWPARAM(button->GetDlgCtrlID(), BN_CLICKED), reinterpret_cast<LPARAM>(focus));
      return;
    }
  }
  OnOK();
}

void CDlgMsgTip::OnOK() {
  if (!UpdateData(TRUE)) return;
  EndDialog(m_nType == TIP_QUESTION ? IDYES : IDOK);
}

void CDlgMsgTip::OnCancel() { EndDialog(m_nType == TIP_INFO ? IDOK : IDCANCEL); }

void CDlgMsgTip::OnNo() { EndDialog(IDNO); }

void CDlgMsgTip::OnDestroy() {
  CDlgPopupBase::OnDestroy();
  ReleaseImage(m_pImage);
  m_pImage = CreateImage(IMAGE_KIND_GDIPLUS);
}
