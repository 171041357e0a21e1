/*
 * Shows the PTZ control panel and turns its buttons into commands for the camera in the selected
 * preview cell. Steering buttons arrive as WM_PTZ_BUTTON and run while held; light, wiper and
 * cruise are switches with a state kept here; the preset buttons send the number in the edit
 * field. Every command leaves through SendPtz(), which adds the slider's speed and hands it to the
 * preview window. OnInitDialog() has to attach the buttons to their dialog controls before it can
 * place them or give them tooltips. The images loaded here belong to the pane and are released
 * when its window or object goes.
 */
#include "DlgPanePtz.h"

#include <afxcmn.h>

#include <algorithm>

#include "ConfigSelvoINI.h"
#include "DlgPanePreview.h"
#include "GlobalFont.h"
#include "ImgBase.h"
#include "PathManager.h"
#include "Language.h"

namespace {

// A button that steers while held: its command on press, its pictures and tooltip.
struct PtzMotionSpec {
  UINT id;
  int code;
  const wchar_t* normal;
  const wchar_t* over;
  int tip;
};

// Row i belongs to m_btnMotion[i], both for the pictures and for the tooltip, so the table needs a
// row for each of those buttons. Incoming messages are matched by id instead, through
// FindPtzMotion().
constexpr PtzMotionSpec kPtzMotion[] = {
    {1082, 2, L"ptz_btn_up_normal.jpg", L"ptz_btn_up_over.jpg", 37013},
    {1014, 3, L"ptz_btn_down_normal.jpg", L"ptz_btn_down_over.jpg", 37020},
    {1024, 1, L"ptz_btn_left_normal.jpg", L"ptz_btn_left_over.jpg", 37016},
    {1016, 0, L"ptz_btn_right_normal.jpg", L"ptz_btn_right_over.jpg", 37017},
    {1025, 4, L"ptz_btn_left_up_normal.jpg", L"ptz_btn_left_up_over.jpg", 37014},
    {1017, 5, L"ptz_btn_right_up_normal.jpg", L"ptz_btn_right_up_over.jpg", 37015},
    {1029, 6, L"ptz_btn_left_down_normal.jpg", L"ptz_btn_left_down_over.jpg", 37018},
    {1030, 7, L"ptz_btn_right_down_normal.jpg", L"ptz_btn_right_down_over.jpg", 37019},
    {1018, 8, L"ptz_btn_focus_minus_normal.jpg", L"ptz_btn_focus_minus_over.jpg", 37004},
    {1019, 9, L"ptz_btn_focus_add_normal.jpg", L"ptz_btn_focus_add_over.jpg", 37003},
    {1020, 10, L"ptz_btn_light_minus_normal.jpg", L"ptz_btn_light_minus_over.jpg", 37006},
    {1021, 11, L"ptz_btn_light_add_normal.jpg", L"ptz_btn_light_add_over.jpg", 37005},
    {1022, 12, L"ptz_btn_zoom_minus_normal.jpg", L"ptz_btn_zoom_minus_over.jpg", 37002},
    {1023, 13, L"ptz_btn_zoom_add_normal.jpg", L"ptz_btn_zoom_add_over.jpg", 37001},
};

// The preset arrays run in parallel in the order call, set, delete. That index is also the
// operation number which OnPreset() adds to kPresetCall.
constexpr UINT kPtzPresetIds[] = {CDlgPanePtz::IDC_PRESET_CALL, CDlgPanePtz::IDC_PRESET_SET,
                                  CDlgPanePtz::IDC_PRESET_DELETE};
constexpr int kPtzPresetCaptions[] = {37022, 37023, 37024};
constexpr int kPtzPresetTips[] = {37025, 37026, 37027};
// These are the leftmost positions; a wide caption can push the later buttons further right.
constexpr int kPtzPresetX[] = {98, 140, 182};
constexpr int kPtzPresetY = 145;
constexpr int kPtzPresetEditX = 15;
constexpr int kPtzCaptionPadding = 8;
constexpr int kPtzPresetGap = 4;
// The same limit serves the field validation, the range of the spin control and the check while
// typing, so the three agree.
constexpr int kPtzPresetMax = 128;
constexpr int kPtzPadX = 18;
constexpr int kPtzPadY = 10;
// The "+" buttons of focus, iris and zoom and the wiper, kept to the pane's right edge.
constexpr UINT kPtzRightColumn[] = {1019, 1021, 1023, CDlgPanePtz::IDC_WIPER};
constexpr int kPtzRightMargin = 6;

CDlgPanePtz* g_pPtzPane = nullptr;

CString ThemeFile(LPCTSTR name) { return CPathManager::GetInstance()->GetThemeFolder() + name; }

const PtzMotionSpec* FindPtzMotion(UINT id) {
  for (const PtzMotionSpec& spec : kPtzMotion) {
    if (spec.id == id) return &spec;
  }
  return nullptr;
}

}  // namespace

IMPLEMENT_DYNAMIC(CDlgPanePtz, CSkinPngDlg)

BEGIN_MESSAGE_MAP(CDlgPanePtz, CSkinPngDlg)
ON_MESSAGE(WM_PTZ_BUTTON, OnPtzButton)
ON_BN_CLICKED(CDlgPanePtz::IDC_LIGHT, OnBtnLight)
ON_BN_CLICKED(CDlgPanePtz::IDC_WIPER, OnBtnWiper)
ON_BN_CLICKED(CDlgPanePtz::IDC_CRUISE, OnBtnCruise)
ON_BN_CLICKED(CDlgPanePtz::IDC_PRESET_CALL, OnBtnPresetCall)
ON_BN_CLICKED(CDlgPanePtz::IDC_PRESET_SET, OnBtnPresetSet)
ON_BN_CLICKED(CDlgPanePtz::IDC_PRESET_DELETE, OnBtnPresetDelete)
ON_EN_CHANGE(CDlgPanePtz::IDC_PRESET, OnPresetChange)
ON_EN_UPDATE(CDlgPanePtz::IDC_PRESET, OnPresetUpdate)
ON_WM_SIZE()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CDlgPanePtz::CDlgPanePtz(CWnd* pParent) : CSkinPngDlg(IDD) { m_pParentWnd = pParent; }

CDlgPanePtz::~CDlgPanePtz() {
  if (g_pPtzPane == this) g_pPtzPane = nullptr;
  ReleaseImages();
}

CDlgPanePtz* CDlgPanePtz::GetPane() { return g_pPtzPane; }

// Called from OnDestroy() and again from the destructor; clearing the pointers keeps an image from
// being released twice.
void CDlgPanePtz::ReleaseImages() {
  ReleaseImage(m_pPadImage);
  m_pPadImage = nullptr;
  if (m_pSkinImage != nullptr) {
    // SetBkImage() may have left the base class pointing at this same image. That pointer is
    // dropped first, so that the base class does not use an image that is gone.
    if (m_pBkImage == m_pSkinImage) m_pBkImage = nullptr;
    ReleaseImage(m_pSkinImage);
    m_pSkinImage = nullptr;
  }
}

void CDlgPanePtz::DoDataExchange(CDataExchange* pDX) {
  CSkinPngDlg::DoDataExchange(pDX);
  DDX_Text(pDX, IDC_PRESET, m_nPreset);
  // A number outside 1 to 128 makes UpdateData(TRUE) fail, and OnPreset() then sends nothing.
  DDV_MinMaxInt(pDX, m_nPreset, 1, kPtzPresetMax);
}

BOOL CDlgPanePtz::OnInitDialog() {
  CSkinPngDlg::OnInitDialog();
  SetDlgItemText(1026, LangText(37029));
  SetDlgItemText(1027, LangText(37030));
  SetDlgItemText(1028, LangText(37028));
  if (CConfigSelvoINI::GetInstance()->GetUIStyle() == 2) {
    m_pSkinImage = CreateImage(IMAGE_KIND_GDIPLUS);
    m_pSkinImage->LoadFromFile(ThemeFile(L"ptz_bg.jpg"));
    SetBkImage(m_pSkinImage);
  }
  m_pPadImage = CreateImage(IMAGE_KIND_GDIPLUS);
  m_pPadImage->LoadFromFile(ThemeFile(L"ptz.jpg"));

  // This order matters: LoadButtonImages() attaches the button objects to their windows, and both
  // placing and tooltips work on those windows.
  LoadButtonImages();
  PlacePresetControls();
  CreateSpeedSlider();
  CWnd* spin = GetDlgItem(IDC_SPIN);
  if (spin != nullptr) {
    // The spin control writes into its buddy, so the arrows step the preset number in the edit
    // field between 1 and 128.
    spin->SendMessage(UDM_SETBUDDY, reinterpret_cast<WPARAM>(GetDlgItem(IDC_PRESET)->GetSafeHwnd()));
    spin->SendMessage(UDM_SETRANGE32, 1, kPtzPresetMax);
  }
  AddTooltips();
  // Published last, so code that gets the pane through GetPane() finds its controls ready.
  g_pPtzPane = this;
  return TRUE;
}

// The same picture serves all three button states, because these switches show on or off by
// changing the picture, not by hovering.
void CDlgPanePtz::SetSwitchImages(CCxButton& button, LPCTSTR image) {
  const CString path = ThemeFile(image);
  button.SetImages(path, path, path);
}

void CDlgPanePtz::LoadButtonImages() {
  for (size_t i = 0; i < m_btnMotion.size(); ++i) {
    m_btnMotion[i].SubclassDlgItem(kPtzMotion[i].id, this);
    const CString over = ThemeFile(kPtzMotion[i].over);
    m_btnMotion[i].SetImages(ThemeFile(kPtzMotion[i].normal), over, over);
  }
  m_btnCruise.SubclassDlgItem(IDC_CRUISE, this);
  SetSwitchImages(m_btnCruise, L"ptz_btn_cruise_normal.jpg");
  m_btnLight.SubclassDlgItem(IDC_LIGHT, this);
  SetSwitchImages(m_btnLight, L"ptz_btn_light_normal.jpg");
  m_btnWiper.SubclassDlgItem(IDC_WIPER, this);
  SetSwitchImages(m_btnWiper, L"ptz_btn_wiper_normal.jpg");
  for (size_t i = 0; i < m_btnPreset.size(); ++i) {
    m_btnPreset[i].SubclassDlgItem(kPtzPresetIds[i], this);
    const CString over = ThemeFile(L"ptz_btn_preset_point_over.jpg");
    m_btnPreset[i].SetImages(ThemeFile(L"ptz_btn_preset_point.jpg"), over, over);
  }
}

// Sets the preset buttons out from left to right and puts the number field and its spin control in
// the same row. It must run after the buttons have their pictures, since it starts from their
// current size.
void CDlgPanePtz::PlacePresetControls() {
  // A caption wider than the button's picture widens it and moves the next buttons along.
  CClientDC dc(this);
  // Text is measured in the font that is selected into the DC; the old font goes back in before
  // the DC is released.
  CFont* oldFont = dc.SelectObject(CFont::FromHandle(CGlobalFont::Instance().GetNormalFont()));
  int nextFree = 0;
  for (size_t i = 0; i < m_btnPreset.size(); ++i) {
    const CString caption = LangText(kPtzPresetCaptions[i]);
    CRect rect;
    m_btnPreset[i].GetWindowRect(&rect);
    // With a 38 pixel button and a 50 pixel caption the first button becomes 58 wide. It starts at
    // 98, so the next free place is 98 + 58 + 4 = 160 and the second button moves there from 140.
    const int width = std::max(rect.Width(), static_cast<int>(dc.GetTextExtent(caption).cx) + kPtzCaptionPadding);
    const int x = std::max(kPtzPresetX[i], nextFree);
    m_btnPreset[i].SetWindowPos(nullptr, x, kPtzPresetY, width, rect.Height(), SWP_NOZORDER);
    nextFree = x + width + kPtzPresetGap;
    m_btnPreset[i].SetText(caption);
    m_btnPreset[i].SetNormalTextColor(RGB(255, 255, 255));
    m_btnPreset[i].SetHoverTextColor(RGB(255, 255, 255));
  }
  dc.SelectObject(oldFont);
  CWnd* edit = GetDlgItem(IDC_PRESET);
  CWnd* spin = GetDlgItem(IDC_SPIN);
  if (edit == nullptr || spin == nullptr) return;
  CRect rcEdit;
  edit->GetWindowRect(&rcEdit);
  edit->SetWindowPos(nullptr, kPtzPresetEditX, kPtzPresetY, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  CRect rcSpin;
  spin->GetWindowRect(&rcSpin);
  // The spin control is set against the right edge of the field and given the field's height, so
  // the two look like one control.
  spin->SetWindowPos(nullptr, kPtzPresetEditX + rcEdit.Width(), kPtzPresetY, rcSpin.Width(), rcEdit.Height(),
                     SWP_NOZORDER);
}

void CDlgPanePtz::PlaceRightColumn(int cx) {
  for (UINT id : kPtzRightColumn) {
    CWnd* button = GetDlgItem(static_cast<int>(id));
    if (button == nullptr) continue;
    CRect rect;
    button->GetWindowRect(&rect);
    // GetWindowRect() gives screen coordinates while SetWindowPos() wants client ones for a child.
    // Only x changes: in a pane 240 wide, a 24 pixel button goes to 240 - 6 - 24 = 210.
    ScreenToClient(&rect);
    button->SetWindowPos(nullptr, cx - kPtzRightMargin - rect.Width(), rect.top, 0, 0,
                         SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

void CDlgPanePtz::OnSize(UINT nType, int cx, int cy) {
  CSkinPngDlg::OnSize(nType, cx, cy);
  // The first WM_SIZE may come before the buttons exist; PlaceRightColumn() skips those it cannot
  // find.
  PlaceRightColumn(cx);
}

void CDlgPanePtz::CreateSpeedSlider() {
  m_sliderSpeed.m_nMax = kSpeedMax;
  m_sliderSpeed.m_nPos = kSpeedStart;
  m_sliderSpeed.m_nMarginLeft = 10;
  m_sliderSpeed.m_nMarginRight = 10;
  m_sliderSpeed.m_pImgBack->LoadFromFile(ThemeFile(L"ptz_slider_speed_bg.jpg"));
  m_sliderSpeed.m_pImgThumb->LoadFromFile(ThemeFile(L"ptz_slider_speed_thumb_normal.jpg"));
  m_sliderSpeed.m_pImgThumbDown->LoadFromFile(ThemeFile(L"ptz_slider_speed_thumb_over.jpg"));
  m_sliderSpeed.m_pImgChannel->LoadFromFile(ThemeFile(L"ptz_slider_speed_channel.jpg"));
  m_sliderSpeed.Create(CRect(13, 110, 131, 127), this, IDC_SPEED);
}

void CDlgPanePtz::AddTooltips() {
  m_tip.AttachToDialog(this);
  for (size_t i = 0; i < m_btnMotion.size(); ++i) m_tip.AddTool(&m_btnMotion[i], LangText(kPtzMotion[i].tip));
  m_tip.AddTool(&m_btnCruise, LangText(37021));
  m_tip.AddTool(&m_btnLight, LangText(37007));
  m_tip.AddTool(&m_btnWiper, LangText(37009));
  for (size_t i = 0; i < m_btnPreset.size(); ++i) m_tip.AddTool(&m_btnPreset[i], LangText(kPtzPresetTips[i]));
  m_tip.AddTool(&m_sliderSpeed, LangText(69314));
}

void CDlgPanePtz::DrawSkin(CDC* pDC) {
  CRect client;
  GetClientRect(&client);
  // The plain colour goes down first, so that parts the skin does not cover are still filled.
  pDC->FillSolidRect(&client, RGB(233, 236, 240));
  CSkinPngDlg::DrawSkin(pDC);
}

void CDlgPanePtz::DrawClient(CDC* pDC) {
  // A theme picture that failed to load is left out and the rest of the pane still draws.
  if (m_pPadImage != nullptr && m_pPadImage->IsValid()) {
    m_pPadImage->Draw(pDC->GetSafeHdc(), kPtzPadX, kPtzPadY, -1, -1);
  }
}

// Returns 0 when there is no preview window or the command was not accepted. The speed is read at
// the moment of sending, so moving the slider affects the next command, not one already running.
int CDlgPanePtz::SendPtz(int command, int parameter) {
  CDlgPanePreview* preview = CDlgPanePreview::GetInstance();
  return preview != nullptr ? preview->SendPtz(command, parameter, m_sliderSpeed.GetPos()) : 0;
}

// wParam is the button's id and lParam the mouse message. Pressing button 1082 sends command 2 and
// letting go sends kStop; without the second the camera would be left moving.
LRESULT CDlgPanePtz::OnPtzButton(WPARAM wParam, LPARAM lParam) {
  const PtzMotionSpec* spec = FindPtzMotion(static_cast<UINT>(wParam));
  if (spec == nullptr) return 0;
  if (lParam == WM_LBUTTONDOWN) {
    SendPtz(spec->code, 0);
  } else if (lParam == WM_LBUTTONUP) {
    SendPtz(kStop, 0);
  }
  return 0;
}

void CDlgPanePtz::UpdateSwitchButton(CCxButton& button, bool on, LPCTSTR onImage, LPCTSTR offImage, int onTip,
                                     int offTip) {
  SetSwitchImages(button, on ? onImage : offImage);
  // Latching keeps the button drawn as pressed while the switch is on, and the tooltip changes
  // along with it to the text for the new state.
  button.SetLatched(on);
  m_tip.UpdateTipText(LangText(on ? onTip : offTip), &button);
  Invalidate();
}

void CDlgPanePtz::UpdateLightButton() {
  UpdateSwitchButton(m_btnLight, m_nLightState != 0, L"ptz_btn_light_over.jpg", L"ptz_btn_light_normal.jpg", 37008,
                     37007);
}

void CDlgPanePtz::UpdateWiperButton() {
  UpdateSwitchButton(m_btnWiper, m_nWiperState != 0, L"ptz_btn_wiper_over.jpg", L"ptz_btn_wiper_normal.jpg", 37010,
                     37009);
}

// Takes over states known elsewhere and redraws both buttons; no command goes to the camera.
void CDlgPanePtz::SetLightWiperState(int light, int wiper) {
  m_nLightState = light;
  m_nWiperState = wiper;
  UpdateLightButton();
  UpdateWiperButton();
}

void CDlgPanePtz::OnBtnLight() {
  // The state and picture change only after the command was accepted. A press with no live cell
  // selected leaves the button as it was.
  if (!SendPtz(m_nLightState != 0 ? kLightOff : kLightOn, 0)) return;
  m_nLightState = m_nLightState != 0 ? 0 : 1;
  UpdateLightButton();
}

void CDlgPanePtz::OnBtnWiper() {
  if (!SendPtz(m_nWiperState != 0 ? kWiperOff : kWiperOn, 0)) return;
  m_nWiperState = m_nWiperState != 0 ? 0 : 1;
  UpdateWiperButton();
}

void CDlgPanePtz::OnBtnCruise() {
  const bool stop = m_nCruise != 0;
  SetSwitchImages(m_btnCruise, stop ? L"ptz_btn_cruise_normal.jpg" : L"ptz_btn_cruise_over.jpg");
  m_nCruise = stop ? 0 : 1;
  // A running cruise is ended with kStop, the same command that ends a steering movement.
  SendPtz(stop ? kStop : kCruise, 0);
}

void CDlgPanePtz::UpdatePresetButtons() {
  for (size_t i = 0; i < m_btnPreset.size(); ++i) {
    // One button at most is latched, the one whose operation was used last.
    m_btnPreset[i].SetLatched(static_cast<int>(i) == m_nPresetOperation);
    m_btnPreset[i].Invalidate();
  }
}

void CDlgPanePtz::OnPreset(int operation) {
  // Reads and checks the number first; a value out of range leaves both the latched button and the
  // camera alone.
  if (!UpdateData(TRUE)) return;
  m_nPresetOperation = operation;
  UpdatePresetButtons();
  // The codes for call, set and delete must follow one another, as the operation number 0, 1 or 2
  // is simply added.
  SendPtz(kPresetCall + operation, m_nPreset);
}

void CDlgPanePtz::OnBtnPresetCall() { OnPreset(0); }
void CDlgPanePtz::OnBtnPresetSet() { OnPreset(1); }
void CDlgPanePtz::OnBtnPresetDelete() { OnPreset(2); }

// Keeps the last accepted text. The edit control sends EN_UPDATE before EN_CHANGE, so
// OnPresetUpdate() still finds the previous text here when it has to undo a key.
void CDlgPanePtz::OnPresetChange() { GetDlgItemText(IDC_PRESET, m_strLastPreset); }

void CDlgPanePtz::OnPresetUpdate() {
  CString text;
  GetDlgItemText(IDC_PRESET, text);
  // With "12" in the field, typing a 9 gives 129, which is over 128, so "12" is put back. Empty
  // text counts as 0 and passes here, which lets the operator clear the field; the lower limit is
  // checked when a preset button is pressed.
  if (_wtoi(text) <= kPtzPresetMax) return;
  SetDlgItemText(IDC_PRESET, m_strLastPreset);
  CWnd* edit = GetDlgItem(IDC_PRESET);
  const int length = m_strLastPreset.GetLength();
  // Setting the text moves the caret to the start, so it is put back at the end for further
  // typing.
  edit->SendMessage(EM_SETSEL, length, length);
  edit->SendMessage(EM_SCROLLCARET);
}

void CDlgPanePtz::OnDestroy() {
  if (g_pPtzPane == this) g_pPtzPane = nullptr;
  ReleaseImages();
  CSkinPngDlg::OnDestroy();
}
