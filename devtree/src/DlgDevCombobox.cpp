/*
 * Offers the vehicles in a combo box with a search icon painted beside it. A timer polls until the
 * device list is loaded, then fills the combo once and stops. A choice from the drop-down is
 * reported to the parent at once, while typed text is resolved only when the selected id is asked
 * for. Clicking the icon shows a search window, created hidden along with this dialog, which
 * writes its pick back into the combo.
 */
#include "DlgDevCombobox.h"

#include "DevBase.h"
#include "DlgDBSearch.h"
#include "DrawHelpers.h"
#include "ImgBase.h"
#include "MemDCEx.h"
#include "PathManager.h"
#include "ProgramResources.h"
#include "UIManager.h"
#include "VMgrVehicle.h"
#include "VehicleBase.h"
#include "VekClientApp.h"

namespace {

// Online and offline vehicles of every device type whose service has not expired.
constexpr int kAnyState = 0x11, kAnyType = 0x1111, kServiceNotExpired = 0x11;
constexpr int kLoadStageDevices = 4;
constexpr int kIconLeftGap = 4;
constexpr int kIconTop = 3;

}  // namespace

BEGIN_MESSAGE_MAP(CDlgDevCombobox, CDialog)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_TIMER()
ON_WM_SIZE()
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_SETCURSOR()
ON_WM_LBUTTONDOWN()
ON_CBN_SELENDOK(IDC_COMBO, OnSelEndOk)
END_MESSAGE_MAP()

CDlgDevCombobox::CDlgDevCombobox(CWnd* pParent)
    : CDialog(IDD, pParent),
      m_crBk(CUIManager::Instance().GetRecSearchColor()),
      m_hHand(::LoadCursorW(nullptr, IDC_HAND)) {
  RegisterProgramResources();
}

CDlgDevCombobox::~CDlgDevCombobox() {
  // OnDestroy frees the same two objects and sets both pointers to null, which keeps them from
  // being freed twice.
  delete m_pSearch;
  ReleaseImage(m_pIcon);
}

void CDlgDevCombobox::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_COMBO, m_Combo);
}

int CDlgDevCombobox::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CDialog::OnCreate(lpCreateStruct) == -1) return -1;
  // WM_CREATE comes before the template's controls exist, so m_Combo is not yet attached at this
  // point.
  if (m_pSearch == nullptr) {
    m_pSearch = new CDlgDBSearch(this);
    m_pSearch->Create(CDlgDBSearch::IDD, this);
    m_pSearch->ShowWindow(SW_HIDE);
    m_pSearch->SetOwnerCombo(this);
  }
  return 0;
}

BOOL CDlgDevCombobox::OnInitDialog() {
  CDialog::OnInitDialog();
  m_pIcon = CreateImage(IMAGE_KIND_GDIPLUS);
  if (m_pIcon != nullptr) m_pIcon->LoadFromFile(CPathManager::GetInstance()->GetThemeFolder() + L"search.png");
  SetTimer(TIMER_FILL, kFillPeriodMs, nullptr);
  CRect client;
  GetClientRect(&client);
  PlaceCombo(client.Width());
  return TRUE;
}

BOOL CDlgDevCombobox::IsDeviceListLoaded() {
  // Stage 4 is tested as bit 4: a mask of 0x1F passes, 0x0F does not.
  return (CVekClientApp::GetInstance()->GetLoadStageMask() & (1u << kLoadStageDevices)) != 0;
}

void CDlgDevCombobox::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent != TIMER_FILL) {
    CDialog::OnTimer(nIDEvent);
    return;
  }
  // The timer is left running here, so the test is repeated after another kFillPeriodMs.
  if (!IsDeviceListLoaded()) return;
  KillTimer(TIMER_FILL);
  FillVehicles();
}

CString CDlgDevCombobox::VehicleText(CVehicleBase* vehicle) {
  CVehicleBase::DeviceList devices;
  vehicle->CopyDeviceList(devices);
  CString idnos;
  for (CDevBase* device : devices) {
    // The comma goes in only between entries: a vehicle "Bus 7" with devices 101 and 102 reads
    // "Bus 7(101,102)", and one without devices reads "Bus 7()".
    if (!idnos.IsEmpty()) idnos += L",";
    idnos += device->GetIdnoText();
  }
  CString text;
  text.Format(L"%s(%s)", vehicle->GetName().GetString(), idnos.GetString());
  return text;
}

void CDlgDevCombobox::FillVehicles() {
  CVMgrVehicle::VehicleMap vehicles;
  CVMgrVehicle::GetInstance()->CopyFiltered(vehicles, kAnyState, kAnyType, kServiceNotExpired);
  // Emptying first keeps a repeated fill from listing vehicles twice.
  m_Combo.ResetItems();
  for (const auto& [idno, vehicle] : vehicles) m_Combo.AddItem(VehicleText(vehicle), vehicle->GetId());
}

void CDlgDevCombobox::OnSelEndOk() {
  const int index = m_Combo.GetCurSel();
  if (index == -1) return;
  m_nSelectedId = static_cast<int>(m_Combo.GetItemData(index));
  // GetSelectedId compares the combo's text with this copy to see whether the user has typed
  // something else since.
  m_Combo.GetLBText(index, m_strLastChoice);
  GetParent()->SendMessage(WM_DEVCOMBO_SELECT, static_cast<WPARAM>(m_nSelectedId), 0);
}

// Returns the stored id while the combo still shows the last choice, and otherwise resolves the
// text. "Bus 7(101)" gives the name "Bus 7" and the key "101"; text without a bracket serves as
// both. The name is tried first, then the key as an idno. If neither matches, the stored id
// becomes -1 as well.
int CDlgDevCombobox::GetSelectedId() {
  CString text;
  m_Combo.GetWindowText(text);
  if (text == m_strLastChoice) return m_nSelectedId;
  CString name = text;
  CString key = text;
  const int open = text.Find(L'(');
  if (open >= 0) {
    name = text.Left(open);
    key = text.Mid(open + 1);
    const int close = key.Find(L')');
    if (close >= 0) key = key.Left(close);
  }
  CVMgrVehicle* vehicles = CVMgrVehicle::GetInstance();
  CVehicleBase* vehicle = vehicles->FindByName(name);
  if (vehicle == nullptr) vehicle = vehicles->FindByIdno(CStringA(key));
  m_nSelectedId = vehicle != nullptr ? vehicle->GetId() : -1;
  return m_nSelectedId;
}

void CDlgDevCombobox::GetSelectedName(CString* out) {
  if (out == nullptr) return;
  m_Combo.GetWindowText(*out);
  const int open = out->Find(L'(');
  if (open >= 0) *out = out->Left(open);
}

void CDlgDevCombobox::OnSize(UINT nType, int cx, int cy) {
  CDialog::OnSize(nType, cx, cy);
  PlaceCombo(cx);
}

void CDlgDevCombobox::PlaceCombo(int cx) {
  // A size message can arrive before the combo is attached; OnInitDialog places it again once it
  // is.
  if (!m_Combo.GetSafeHwnd()) return;
  CRect combo;
  m_Combo.GetWindowRect(&combo);
  // Only the width follows the dialog: kIconGap pixels stay free on the right for the icon, and
  // the height is kept.
  m_Combo.MoveWindow(0, 0, cx - kIconGap, combo.Height());
}

// Reports the background as done, because OnPaint fills the whole client area through a memory DC;
// erasing first would cause flicker.
BOOL CDlgDevCombobox::OnEraseBkgnd(CDC*) { return TRUE; }

void CDlgDevCombobox::OnPaint() {
  CPaintDC paint(this);
  CRect client;
  GetClientRect(&client);
  CMemDCEx memory(&paint, client);
  FillWndBk(&memory, this, m_crBk);
  if (m_pIcon == nullptr || !m_pIcon->IsValid() || !m_Combo.GetSafeHwnd()) return;
  CRect combo;
  m_Combo.GetWindowRect(&combo);
  ScreenToClient(&combo);
  const int left = combo.right + kIconLeftGap;
  m_pIcon->Draw(memory.GetSafeHdc(), left, kIconTop, -1, -1);
  // Painting records where the icon is, in client coordinates. OnSetCursor and OnLButtonDown test
  // against this rectangle, so they depend on the last paint.
  m_rcIcon.SetRect(left, kIconTop, left + static_cast<int>(m_pIcon->GetWidth()),
                   kIconTop + static_cast<int>(m_pIcon->GetHeight()));
}

BOOL CDlgDevCombobox::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) {
  CPoint point;
  ::GetCursorPos(&point);
  ScreenToClient(&point);
  if (m_rcIcon.PtInRect(point)) {
    ::SetCursor(m_hHand);
    return TRUE;
  }
  return CDialog::OnSetCursor(pWnd, nHitTest, message);
}

void CDlgDevCombobox::OnLButtonDown(UINT nFlags, CPoint point) {
  CDialog::OnLButtonDown(nFlags, point);
  if (!m_rcIcon.PtInRect(point) || m_pSearch == nullptr) return;
  m_pSearch->Reset();
  m_pSearch->ShowWindow(SW_SHOW);
}

void CDlgDevCombobox::OnDestroy() {
  KillTimer(TIMER_FILL);
  if (m_pSearch != nullptr) {
    // The window goes before its object, since MFC still needs the object while the window is
    // being destroyed.
    m_pSearch->DestroyWindow();
    delete m_pSearch;
    m_pSearch = nullptr;
  }
  ReleaseImage(m_pIcon);
  m_pIcon = nullptr;
  CDialog::OnDestroy();
}
