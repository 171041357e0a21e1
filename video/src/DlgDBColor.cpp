/*
 * Edits five colour values with sliders and hands them to the preview pane. Slider moves and the
 * reset change m_working; Apply compares it with m_applied and passes on only a real difference. A
 * move reaches Apply through a posted WM_COLOR_APPLY, while opening and resetting call it
 * directly.
 */
#include "DlgDBColor.h"

#include "DlgPanePreview.h"
#include "DlgSkinPane.h"
#include "ImgBase.h"
#include "PathManager.h"
#include "Language.h"

namespace {

// The order is the index into m_sliders, and the icons, tips, slider positions and edit fields
// follow it, so a new slider has to be fitted into each of them.
constexpr UINT kColorSliderIds[] = {CDlgDBColor::IDC_BRIGHTNESS, CDlgDBColor::IDC_CONTRAST, CDlgDBColor::IDC_HUE,
                                    CDlgDBColor::IDC_SATURATION, CDlgDBColor::IDC_HIDDEN};
constexpr const wchar_t* kColorIcons[] = {L"color_bri.png", L"color_con.png", L"color_hue.png", L"color_sat.png"};
constexpr int kColorTipTexts[] = {38001, 38002, 38003, 38004};
// Contrast is signed but its slider starts at 0, so this is added for display and taken off on
// reading: contrast -27 stands at position 100.
constexpr int kContrastMiddle = 127;

}  // namespace

IMPLEMENT_DYNAMIC(CDlgDBColor, CDlgPopupBase)

BEGIN_MESSAGE_MAP(CDlgDBColor, CDlgPopupBase)
ON_WM_HSCROLL()
ON_WM_DESTROY()
ON_MESSAGE(WM_COLOR_APPLY, OnColorApply)
ON_BN_CLICKED(CDlgDBColor::IDC_RESET, OnReset)
END_MESSAGE_MAP()

CDlgDBColor::CDlgDBColor(CWnd* pParent) : CDlgPopupBase(IDD, pParent) {}

CDlgDBColor::~CDlgDBColor() { ReleaseIcons(); }

// Runs on WM_DESTROY and again in the destructor; the cleared pointers keep an image from being
// released twice.
void CDlgDBColor::ReleaseIcons() {
  for (CImgBase*& icon : m_icons) {
    ReleaseImage(icon);
    icon = nullptr;
  }
}

BOOL CDlgDBColor::OnInitDialog() {
  CDlgPopupBase::OnInitDialog();
  for (size_t i = 0; i < std::size(kColorSliderIds); ++i) m_sliders[i].SubclassDlgItem(kColorSliderIds[i], this);
  m_btnReset.SubclassDlgItem(IDC_RESET, this);
  m_btnReset.SetWindowText(LangText(38005));
  // Contrast ends at 254 so that 127 is its exact middle and the values run evenly from -127 to
  // 127.
  for (int i = 0; i < 5; ++i) m_sliders[i].SetRange(0, i == 1 ? 254 : 255);
  SetSliderPositions(m_working);
  UpdateEdits();
  Apply();
  const CString theme = CPathManager::GetInstance()->GetThemeFolder();
  for (size_t i = 0; i < m_icons.size(); ++i) {
    m_icons[i] = CreateImage(IMAGE_KIND_GDIPLUS);
    if (m_icons[i] != nullptr) m_icons[i]->LoadFromFile(theme + kColorIcons[i]);
  }
  m_tips.AttachToDialog(this);
  for (size_t i = 0; i < std::size(kColorTipTexts); ++i) m_tips.AddTool(&m_sliders[i], LangText(kColorTipTexts[i]));
  return TRUE;
}

BOOL CDlgDBColor::PreTranslateMessage(MSG* pMsg) {
  m_tips.RelayEvent(pMsg);
  // FALSE leaves the key to normal dispatch but bypasses the base class's handling of it.
  if (IsDialogEscOrEnter(pMsg)) return FALSE;
  return CDlgPopupBase::PreTranslateMessage(pMsg);
}

void CDlgDBColor::SetSliderPositions(const ColorParams& values) {
  m_sliders[0].SetPos(values.brightness);
  m_sliders[1].SetPos(values.contrast + kContrastMiddle);
  m_sliders[2].SetPos(values.hue);
  m_sliders[3].SetPos(values.saturation);
  m_sliders[4].SetPos(values.hidden);
}

void CDlgDBColor::OnSizeClient(UINT, int cx, int cy) {
  // A size message can come before OnInitDialog has attached the button.
  if (!m_btnReset.GetSafeHwnd()) return;
  CRect button;
  m_btnReset.GetWindowRect(&button);
  MoveCtrl((cx - button.Width()) / 2, cy - 30 - button.Height(), &m_btnReset);
}

void CDlgDBColor::DrawClient(CDC* pDC) {
  for (size_t i = 0; i < m_icons.size(); ++i) {
    if (m_icons[i] != nullptr && m_icons[i]->IsValid()) m_icons[i]->Draw(pDC->GetSafeHdc(), kIconX, kIconY[i], -1, -1);
  }
}

void CDlgDBColor::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) {
  const int id = pScrollBar != nullptr ? pScrollBar->GetDlgCtrlID() : 0;
  CWnd* slider = GetDlgItem(id);
  const int position = slider != nullptr ? static_cast<int>(slider->SendMessage(TBM_GETPOS)) : 0;
  switch (id) {
    case IDC_BRIGHTNESS: m_working.brightness = position; break;
    case IDC_CONTRAST: m_working.contrast = position - kContrastMiddle; break;
    case IDC_HUE: m_working.hue = position; break;
    case IDC_SATURATION: m_working.saturation = static_cast<uint8_t>(position); break;
    case IDC_HIDDEN: m_working.hidden = position; break;
    default: break;
  }
  // Apply runs after this handler has returned and reads the newest m_working. If moves to 10, 20
  // and 30 are queued together, the first message hands on 30 and the other two find nothing
  // changed.
  PostMessage(WM_COLOR_APPLY);
  CDlgPopupBase::OnHScroll(nSBCode, nPos, pScrollBar);
}

LRESULT CDlgDBColor::OnColorApply(WPARAM, LPARAM) {
  Apply();
  return 0;
}

void CDlgDBColor::UpdateEdits() {
  const int values[] = {m_working.brightness, m_working.contrast, m_working.hue, m_working.saturation, m_working.hidden};
  const UINT edits[] = {IDC_EDIT_BRIGHTNESS, IDC_EDIT_CONTRAST, IDC_EDIT_HUE, IDC_EDIT_SATURATION, IDC_EDIT_HIDDEN};
  for (size_t i = 0; i < std::size(edits); ++i) {
    CString text;
    text.Format(L"%d", values[i]);
    SetDlgItemText(edits[i], text);
  }
}

void CDlgDBColor::Apply() {
  UpdateEdits();
  // The edits are refreshed even when nothing is handed on. m_bBusy stops a nested call, made
  // while the preview pane is still taking the values, from entering HandOn again.
  if (m_bBusy || m_working == m_applied) return;
  m_applied = m_working;
  m_bBusy = true;
  HandOn(m_applied);
  m_bBusy = false;
}

void CDlgDBColor::HandOn(const ColorParams& values) {
  if (CDlgPanePreview* preview = CDlgPanePreview::GetInstance()) preview->SetColorParams(&values);
}

void CDlgDBColor::OnReset() {
  m_working = ColorParams{128, 0, 0, 0, 0};
  // The sliders and Apply both work from m_working, so it has to be set before either.
  SetSliderPositions(m_working);
  Apply();
}

void CDlgDBColor::OnDestroy() {
  ReleaseIcons();
  CDlgPopupBase::OnDestroy();
}
