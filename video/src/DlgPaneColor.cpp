/*
 * Lets the user adjust the picture colours with five sliders and passes the values to the preview
 * pane. A slider move updates m_current and posts WM_COLOR_APPLY; ApplyColor then sends a copy,
 * m_sent, and waits for WM_COLOR_APPLY_DONE before it sends again. Moves made meanwhile just
 * replace m_current, so one update is under way at a time and the latest values still get through.
 * The rows are described by parallel arrays that share one index.
 */
#include "DlgPaneColor.h"

#include <algorithm>

#include "DlgPanePreview.h"
#include "DlgSkinPane.h"
#include "ImgBase.h"
#include "PathManager.h"
#include "Language.h"
#include "framix.h"

namespace {

// Slider order of the rows, top to bottom.
constexpr UINT kPaneColorSliders[] = {CDlgPaneColor::IDC_BRIGHTNESS, CDlgPaneColor::IDC_CONTRAST,
                                      CDlgPaneColor::IDC_HUE, CDlgPaneColor::IDC_SATURATION,
                                      CDlgPaneColor::IDC_EXPOSURE};
// Entry i of the icons, tips and edits belongs to slider i. A new row also needs its value in
// UpdateValueTexts and a case in OnHScroll.
constexpr const wchar_t* kPaneColorIcons[] = {L"color_bri.png", L"color_con.png", L"color_hue.png", L"color_sat.png",
                                              L"color_exp.png"};
constexpr int kPaneColorTips[] = {38001, 38002, 38003, 38004, 38007};
constexpr int kExposureRange = 100;
constexpr int kDefaultButtonGap = 30;
constexpr UINT kPaneColorEdits[] = {CDlgPaneColor::IDC_EDIT_BRIGHTNESS, CDlgPaneColor::IDC_EDIT_CONTRAST,
                                    CDlgPaneColor::IDC_EDIT_HUE, CDlgPaneColor::IDC_EDIT_SATURATION,
                                    CDlgPaneColor::IDC_EDIT_EXPOSURE};
constexpr int kValueRightMargin = 6;
constexpr int kSliderToValueGap = 2;

HWND g_hColorPane = nullptr;

}  // namespace

IMPLEMENT_DYNAMIC(CDlgPaneColor, CSkinPngDlg)

BEGIN_MESSAGE_MAP(CDlgPaneColor, CSkinPngDlg)
ON_WM_HSCROLL()
ON_WM_SIZE()
ON_WM_DESTROY()
ON_BN_CLICKED(CDlgPaneColor::IDC_DEFAULT, OnBtnDefault)
ON_MESSAGE(WM_COLOR_APPLY, OnColorApply)
ON_MESSAGE(WM_COLOR_APPLY_DONE, OnColorApplyDone)
ON_MESSAGE(WM_PRINTCLIENT, OnPrintClient)
END_MESSAGE_MAP()

CDlgPaneColor::CDlgPaneColor(CWnd* pParent) : CSkinPngDlg(IDD) { m_pParentWnd = pParent; }

CDlgPaneColor::~CDlgPaneColor() { ReleaseIcons(); }

// Null until OnInitDialog has finished and again after OnDestroy, so callers have to check it.
HWND CDlgPaneColor::GetNotifyWindow() { return g_hColorPane; }

// Runs from OnDestroy and again from the destructor; clearing each pointer keeps the second pass
// from releasing the same image twice.
void CDlgPaneColor::ReleaseIcons() {
  for (CImgBase*& icon : m_icons) {
    ReleaseImage(icon);
    icon = nullptr;
  }
}

BOOL CDlgPaneColor::OnInitDialog() {
  CSkinPngDlg::OnInitDialog();
  for (size_t i = 0; i < m_sliders.size(); ++i) m_sliders[i].SubclassDlgItem(kPaneColorSliders[i], this);
  m_btnDefault.SubclassDlgItem(IDC_DEFAULT, this);
  m_btnDefault.SetWindowText(LangText(38005));

  int range[8] = {};
  // The ranges arrive as min and max pairs with saturation before hue, while the rows have hue
  // first. That is why slider 3 takes entries 4 and 5 and slider 2 takes 6 and 7.
  FRAMIX_GetColorParamsRange(&range[0], &range[1], &range[2], &range[3], &range[4], &range[5], &range[6], &range[7]);
  m_sliders[0].SetRange(range[0], range[1], TRUE);
  m_sliders[1].SetRange(range[2], range[3], TRUE);
  m_sliders[3].SetRange(range[4], range[5], TRUE);
  m_sliders[2].SetRange(range[6], range[7], TRUE);
  m_sliders[4].SetRange(-kExposureRange, kExposureRange, TRUE);
  ResetValues();
  UpdateValueTexts();

  const CString theme = CPathManager::GetInstance()->GetThemeFolder();
  for (size_t i = 0; i < m_icons.size(); ++i) {
    m_icons[i] = CreateImage(IMAGE_KIND_GDIPLUS);
    m_icons[i]->LoadFromFile(theme + kPaneColorIcons[i]);
  }
  m_tip.AttachToDialog(this);
  for (size_t i = 0; i < m_sliders.size(); ++i) m_tip.AddTool(&m_sliders[i], LangText(kPaneColorTips[i]));
  g_hColorPane = m_hWnd;
  return TRUE;
}

BOOL CDlgPaneColor::PreTranslateMessage(MSG* pMsg) {
  // TRUE swallows the key, so Enter and Esc neither close the pane nor reach a control.
  if (IsDialogEscOrEnter(pMsg)) return TRUE;
  m_tip.RelayEvent(pMsg);
  return CDialog::PreTranslateMessage(pMsg);
}

void CDlgPaneColor::DrawSkin(CDC* pDC) {
  CRect client;
  GetClientRect(&client);
  pDC->FillSolidRect(&client, RGB(233, 236, 240));
  CSkinPngDlg::DrawSkin(pDC);
}

void CDlgPaneColor::DrawClient(CDC* pDC) {
  for (size_t i = 0; i < m_icons.size(); ++i) {
    if (m_icons[i] != nullptr && m_icons[i]->IsValid()) m_icons[i]->Draw(pDC->GetSafeHdc(), kIconX, kIconY[i], -1, -1);
  }
}

// The sliders show this picture behind their channels.
LRESULT CDlgPaneColor::OnPrintClient(WPARAM wParam, LPARAM) {
  CDC* dc = CDC::FromHandle(reinterpret_cast<HDC>(wParam));
  // The skin fills the whole client area, so the icons have to be drawn after it.
  DrawSkin(dc);
  DrawClient(dc);
  return 0;
}

// Setting a slider position in code sends no scroll message, so the caller must refresh the texts
// or apply the values itself.
void CDlgPaneColor::ResetValues() {
  m_current = ColorParams{};
  for (CmySliderControl& slider : m_sliders) slider.SetPos(0);
}

void CDlgPaneColor::UpdateValueTexts() {
  // Must follow the row order of kPaneColorEdits; the exposure row keeps its value in the field
  // named hidden.
  const int values[] = {m_current.brightness, m_current.contrast, m_current.hue, m_current.saturation,
                        m_current.hidden};
  for (size_t i = 0; i < std::size(kPaneColorEdits); ++i) {
    CString text;
    text.Format(L"%d", values[i]);
    SetDlgItemText(kPaneColorEdits[i], text);
  }
}

void CDlgPaneColor::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) {
  const int id = pScrollBar != nullptr ? pScrollBar->GetDlgCtrlID() : 0;
  CWnd* slider = id != 0 ? GetDlgItem(id) : nullptr;
  if (slider != nullptr) {
    // The position is read from the slider because nPos carries it only for thumb messages, not
    // for arrow or page steps.
    const int position = static_cast<int>(slider->SendMessage(TBM_GETPOS));
    switch (id) {
      case IDC_BRIGHTNESS: m_current.brightness = position; break;
      case IDC_CONTRAST: m_current.contrast = position; break;
      case IDC_HUE: m_current.hue = position; break;
      case IDC_SATURATION: m_current.saturation = static_cast<uint8_t>(position); break;
      case IDC_EXPOSURE: m_current.hidden = position; break;
      default: break;
    }
    PostMessage(WM_COLOR_APPLY);
  }
  CSkinPngDlg::OnHScroll(nSBCode, nPos, pScrollBar);
}

void CDlgPaneColor::ApplyColor() {
  UpdateValueTexts();
  // The texts follow every move, but sending waits. If 10 is under way while the slider passes 20
  // and stops at 30, the done message leads to 30 being sent and 20 is skipped. Equal values end
  // the cycle.
  if (m_bPending || m_current == m_sent) return;
  m_bPending = true;
  m_sent = m_current;
  // The pointer refers to m_sent, which is not written again while m_bPending is set, so the
  // values stay fixed during the update.
  HandOn(&m_sent);
}

void CDlgPaneColor::HandOn(const ColorParams* values) {
  CDlgPanePreview* preview = CDlgPanePreview::GetInstance();
  if (preview != nullptr) {
    preview->SetColorParams(values);
  } else {
    // Without a preview pane nothing would report the update done.
    PostMessage(WM_COLOR_APPLY_DONE);
  }
}

LRESULT CDlgPaneColor::OnColorApply(WPARAM, LPARAM) {
  ApplyColor();
  return 0;
}

LRESULT CDlgPaneColor::OnColorApplyDone(WPARAM, LPARAM) {
  m_bPending = false;
  // Posted even when nothing has changed; ApplyColor compares the values and stops there.
  PostMessage(WM_COLOR_APPLY);
  return 0;
}

void CDlgPaneColor::OnBtnDefault() {
  ResetValues();
  ApplyColor();
}

// The value boxes keep to the pane's right edge whatever its width; each
// slider reaches from where it starts to its value box.
void CDlgPaneColor::PlaceRows(int cx) {
  for (size_t i = 0; i < std::size(kPaneColorEdits); ++i) {
    CWnd* edit = GetDlgItem(kPaneColorEdits[i]);
    CWnd* slider = GetDlgItem(kPaneColorSliders[i]);
    if (edit == nullptr || slider == nullptr) continue;
    CRect value, channel;
    edit->GetWindowRect(&value);
    ScreenToClient(&value);
    slider->GetWindowRect(&channel);
    ScreenToClient(&channel);
    // With cx = 200 and a box 40 wide the box starts at 200 - 6 - 40 = 154, and a slider starting
    // at 50 becomes 154 - 2 - 50 = 102 wide. In a very narrow pane the width stops at 0.
    const int valueLeft = cx - kValueRightMargin - value.Width();
    edit->SetWindowPos(nullptr, valueLeft, value.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    slider->SetWindowPos(nullptr, 0, 0, std::max(0, valueLeft - kSliderToValueGap - channel.left), channel.Height(),
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

void CDlgPaneColor::OnSize(UINT nType, int cx, int cy) {
  CSkinPngDlg::OnSize(nType, cx, cy);
  // The button is subclassed after the sliders in OnInitDialog, so an earlier WM_SIZE leaves the
  // layout alone.
  if (m_btnDefault.GetSafeHwnd() == nullptr) return;
  PlaceRows(cx);
  CRect button;
  m_btnDefault.GetWindowRect(&button);
  m_btnDefault.SetWindowPos(nullptr, (cx - button.Width()) / 2, cy - kDefaultButtonGap, 0, 0,
                            SWP_NOSIZE | SWP_NOZORDER);
}

void CDlgPaneColor::OnDestroy() {
  // Cleared only when it still names this window, so the handle of another pane stays in place.
  if (g_hColorPane == m_hWnd) g_hColorPane = nullptr;
  ReleaseIcons();
  CSkinPngDlg::OnDestroy();
}
