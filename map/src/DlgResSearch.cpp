/*
 * Searches a circle around a position for stored map points and lists those inside with their
 * counts and the total. SetPosition fills the coordinate fields; Search reads them back together
 * with the range, builds a circular fence, tests the points against it and writes the counts to
 * the dialog. The militia and extinguisher lists share one area, and two latched buttons decide
 * which is shown. The dispatch and SMS windows are filled from the rows of the militia list, whose
 * item keys are vehicle ids.
 */
#include "DlgResSearch.h"

#include <algorithm>
#include <cstdlib>
#include <cwchar>
#include <initializer_list>
#include <list>

#include "DispatchCommand.h"
#include "DlgAlarmPic.h"
#include "DlgSendCMD.h"
#include "DlgSendSMS.h"
#include "FenceCircle.h"
#include "FenceFactory.h"
#include "Language.h"
#include "MyMapInfo.h"
#include "PathManager.h"
#include "ProgramResources.h"
#include "TrakonDlg.h"
#include "UIManager.h"
#include "VMgrVehicle.h"
#include "VehicleBase.h"

namespace {

constexpr int kNameChars = 31;
constexpr double kMicroDegrees = 1000000.0;
constexpr int kTabButtonLeft = 21;
constexpr int kTabTextMargin = 20;

// Control ids of the labels that OnCtlColor paints without a background. LoadTexts gives texts to
// the same eight ids, so a new label needs an entry in both places.
constexpr int kTransparentLabels[] = {1386, 1389, 1387, 1390, 1391, 1392, 1393, 1388};

struct ResColumn {
  int text;
  int width;
};

// The shown columns, then the hidden key and status columns.
void AddColumns(CXListCtrl& list, std::initializer_list<ResColumn> columns) {
  // The index ends as the number of shown columns, which is where the hidden ones start: the
  // militia list shows four and hides 4 and 5, the extinguisher list shows five and hides 5 and 6.
  int index = 0;
  for (const ResColumn& column : columns) list.InsertColumn(index++, LangText(column.text), LVCFMT_LEFT, column.width);
  list.InsertColumn(index, L"", LVCFMT_LEFT, 0);
  list.InsertColumn(index + 1, L"", LVCFMT_LEFT, 0);
  list.SetKeyStatusColumns(index, index + 1);
}

// The run time's text-to-number reading: a text that is no number gives 0.
double TextNumber(const CString& text) { return wcstod(text.GetString(), nullptr); }

CString Decimal(int value) {
  CString text;
  text.Format(L"%d", value);
  return text;
}

// Writes six decimals, so 113.5 becomes 113.500000.
CString Degrees(float value) {
  CString text;
  text.Format(L"%f", static_cast<double>(value));
  return text;
}

}  // namespace

BEGIN_MESSAGE_MAP(CDlgResSearch, CDlgSkinPane)
ON_WM_DESTROY()
ON_WM_CTLCOLOR()
ON_WM_SIZE()
ON_NOTIFY(NM_CLICK, IDC_MILITIA_LIST, OnListClick)
ON_BN_CLICKED(IDC_ALARM_PICTURE, OnShowAlarmPicture)
ON_BN_CLICKED(IDC_SEND_DISPATCH, OnSendDispatch)
ON_BN_CLICKED(IDC_SEND_SMS, OnSendSms)
ON_BN_CLICKED(IDC_SEARCH, Search)
ON_BN_CLICKED(IDC_SHOW_MILITIA, OnShowMilitia)
ON_BN_CLICKED(IDC_SHOW_EXTINGUISHERS, OnShowExtinguishers)
END_MESSAGE_MAP()

CDlgResSearch::CDlgResSearch(CWnd* pParent)
    : CDlgSkinPane(IDD, pParent),
      m_strLongitude(L"0"),
      m_strLatitude(L"0"),
      m_strRange(L"1000"),
      m_strMilitiaCount(L"0"),
      m_strExtinguisherCount(L"0") {
  RegisterProgramResources();
}

CDlgResSearch::~CDlgResSearch() = default;

void CDlgResSearch::DoDataExchange(CDataExchange* pDX) {
  CDlgSkinPane::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_MILITIA_LIST, m_lstMilitia);
  DDX_Control(pDX, IDC_EXTINGUISHER_LIST, m_lstExtinguisher);
  DDX_Control(pDX, IDC_SHOW_MILITIA, m_btnMilitia);
  DDX_Control(pDX, IDC_SHOW_EXTINGUISHERS, m_btnExtinguishers);
  DDX_Control(pDX, IDC_SEARCH, m_btnSearch);
  DDX_Control(pDX, IDC_SEND_SMS, m_btnSendSms);
  DDX_Control(pDX, IDC_SEND_DISPATCH, m_btnSendDispatch);
  DDX_Control(pDX, IDC_ALARM_PICTURE, m_btnAlarmPicture);
  DDX_Text(pDX, IDC_LONGITUDE, m_strLongitude);
  DDX_Text(pDX, IDC_LATITUDE, m_strLatitude);
  DDX_Text(pDX, IDC_RANGE, m_strRange);
  DDX_Text(pDX, IDC_MILITIA_COUNT, m_strMilitiaCount);
  DDX_Text(pDX, IDC_EXTINGUISHER_COUNT, m_strExtinguisherCount);
}

BOOL CDlgResSearch::OnInitDialog() {
  // Attaches the controls that the steps below set up, so it has to run first.
  CDlgSkinPane::OnInitDialog();
  // The panel clips its children, so a label shows through to the panel's own fill colour.
  m_brLabel.CreateSolidBrush(CUIManager::Instance().m_dwRGBResSearch[0]);
  InitLists();
  LoadTexts();
  InitButtons();
  ShowList(TRUE);
  return TRUE;
}

// The column order is fixed by the writers: SearchExtinguishers puts the name in column 0, the
// count in 1 and the coordinates in 3 and 4. Moving a column here means changing those numbers
// too. Check boxes are given to the militia list alone.
void CDlgResSearch::InitLists() {
  const DWORD style = LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES;
  m_lstMilitia.SetExtendedStyle(m_lstMilitia.GetExtendedStyle() | style | LVS_EX_CHECKBOXES);
  AddColumns(m_lstMilitia, {{69101, 100}, {69502, 100}, {69403, 90}, {69404, 90}});
  m_lstExtinguisher.SetExtendedStyle(m_lstExtinguisher.GetExtendedStyle() | style);
  AddColumns(m_lstExtinguisher, {{69101, 100}, {69505, 90}, {69502, 100}, {69403, 90}, {69404, 90}});
}

void CDlgResSearch::LoadTexts() {
  const struct {
    int id;
    int text;
  } labels[] = {{1386, 69403}, {1389, 69404}, {1387, 69503}, {1392, 69510}, {1390, 69504}, {1393, 69509},
                {1391, 69505}, {1388, 69509}, {IDC_SEARCH, 69508}, {IDC_SEND_DISPATCH, 69507},
                {IDC_SEND_SMS, 69506}, {IDC_SHOW_MILITIA, 69511}, {IDC_SHOW_EXTINGUISHERS, 69512}};
  for (const auto& label : labels) SetDlgItemText(label.id, LangText(label.text));
}

void CDlgResSearch::InitButtons() {
  const CString theme = CPathManager::GetInstance()->GetThemeFolder();
  const CString normal = theme + L"uinbut_terminal_monitor_normal.jpg";
  const CString over = theme + L"uinbut_terminal_monitor_over.jpg";
  CClientDC dc(this);
  // A fresh device context has the system font, so the dialog's font is selected to get true
  // caption widths. The old font is put back before the context is released.
  CFont* oldFont = dc.SelectObject(GetFont());
  for (CCxButton* tab : {&m_btnMilitia, &m_btnExtinguishers}) {
    const CString caption = tab == &m_btnMilitia ? LangText(69511) : LangText(69512);
    tab->SetImages(normal, over, over, normal);
    tab->SetText(caption);
    // The pictures stretch: a caption longer than the picture widens its tab.
    CRect rect;
    tab->GetWindowRect(&rect);
    // The margin is added to the caption before comparing: a tab 80 wide with a caption of 75
    // becomes 95, while with a caption of 50 it stays 80.
    const int width = std::max(static_cast<int>(rect.Width()), dc.GetTextExtent(caption).cx + kTabTextMargin);
    tab->SetWindowPos(nullptr, 0, 0, width, rect.Height(), SWP_NOMOVE | SWP_NOZORDER);
  }
  dc.SelectObject(oldFont);
  // The default pictures stretch over the sizes the template gives.
  for (CCxTextButton* button : {&m_btnAlarmPicture, &m_btnSendDispatch, &m_btnSendSms, &m_btnSearch}) {
    CRect rect;
    // The size is taken before SetImages and set again afterwards, so the template's size holds
    // whatever the pictures do to the button.
    button->GetWindowRect(&rect);
    button->SetImages();
    button->SetWindowPos(nullptr, 0, 0, rect.Width(), rect.Height(), SWP_NOMOVE | SWP_NOZORDER);
  }
}

void CDlgResSearch::DrawBk(CDC* pDC) {
  CRect client;
  GetClientRect(&client);
  CUIManager::Instance().DrawResSearchBk(pDC, client);
}

void CDlgResSearch::OnDestroy() {
  CDlgSkinPane::OnDestroy();
  // Deleting the brush detaches it from the member, which must be empty before CreateSolidBrush
  // can be used on it again.
  m_brLabel.DeleteObject();
}

HBRUSH CDlgResSearch::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
  // A missing window gives id 0, which is not in the label table and so goes to the base class.
  const int id = pWnd != nullptr ? pWnd->GetDlgCtrlID() : 0;
  for (int label : kTransparentLabels) {
    if (id != label) continue;
    pDC->SetBkMode(TRANSPARENT);
    // The brush stays the dialog's own: the system paints with it but does not free it, so one
    // brush serves all the labels.
    return static_cast<HBRUSH>(m_brLabel.GetSafeHandle());
  }
  return CDlgSkinPane::OnCtlColor(pDC, pWnd, nCtlColor);
}

void CDlgResSearch::OnSize(UINT nType, int cx, int cy) {
  CDlgSkinPane::OnSize(nType, cx, cy);
  // Size messages can arrive before OnInitDialog has attached the controls.
  if (!m_lstMilitia.GetSafeHwnd()) return;
  CRect client;
  GetClientRect(&client);
  // Both lists get the same rectangle, since ShowList shows one and hides the other.
  const CRect lists(client.left + 1, client.top + LIST_TOP, client.right, client.bottom);
  m_lstMilitia.MoveWindow(&lists);
  m_lstExtinguisher.MoveWindow(&lists);
  CRect tab;
  m_btnMilitia.GetWindowRect(&tab);
  const int left = client.left + kTabButtonLeft;
  // The tabs stand on the top edge of the lists. With a first tab 100 wide, they start at 21 and
  // 121. InitButtons may widen the first tab, so its width is measured here and not assumed.
  m_btnMilitia.SetWindowPos(nullptr, left, lists.top - tab.Height(), 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  m_btnExtinguishers.SetWindowPos(nullptr, left + tab.Width(), lists.top - tab.Height(), 0, 0,
                                  SWP_NOSIZE | SWP_NOZORDER);
}

// UpdateData writes all the bound fields from their members, the range and the counts included, so
// the window must exist when this is called.
void CDlgResSearch::SetPosition(const CString& longitude, const CString& latitude) {
  m_strLongitude = longitude;
  m_strLatitude = latitude;
  UpdateData(FALSE);
}

void CDlgResSearch::EnableSearchControls(BOOL enable) {
  for (int id : {static_cast<int>(IDC_RANGE), static_cast<int>(IDC_SEND_DISPATCH), static_cast<int>(IDC_SEND_SMS),
                 static_cast<int>(IDC_SEARCH)}) {
    // A control that the dialog does not have is passed over.
    if (CWnd* control = GetDlgItem(id)) control->EnableWindow(enable);
  }
}

// The search controls are disabled during the run and enabled again at its end. Typed values are
// read before the search, and the counts reach the screen with the second UpdateData.
void CDlgResSearch::Search() {
  EnableSearchControls(FALSE);
  UpdateData(TRUE);
  m_lstMilitia.DeleteAllItems();
  m_lstExtinguisher.DeleteAllItems();
  CFence* fence = CFenceFactory::Instance().CreateFence(FENCE_CIRCLE);
  if (fence != nullptr) {
    // The cast relies on the factory giving a CFenceCircle for FENCE_CIRCLE. Text that is no
    // number counts as 0 for the centre or the range.
    static_cast<CFenceCircle*>(fence)->SetCircle(TextNumber(m_strLongitude), TextNumber(m_strLatitude),
                                                 TextNumber(m_strRange));
    SearchMilitia();
    SearchExtinguishers(fence);
    // The fence goes back to the factory that made it, after its last use.
    CFenceFactory::Instance().ReleaseFence(fence);
  }
  UpdateData(FALSE);
  EnableSearchControls(TRUE);
}

// No militia are known to the client: the count is always 0.
void CDlgResSearch::SearchMilitia() { m_strMilitiaCount = Decimal(0); }

void CDlgResSearch::SearchExtinguishers(CFence* fence) {
  int total = 0;
  for (const _tagMyMapInfo& point : CVMgrMyMapInfomation::GetInstance()->CopyPoints()) {
    // The first coordinate pair stands for the object's position, so an object without one cannot
    // be tested.
    if (point.Points.empty()) continue;
    const FencePoint at{point.Points[0].first, point.Points[0].second};
    if (!fence->IsInFence(&at, 0)) continue;
    // One byte longer than the name field and zeroed, so a name that fills the whole field still
    // ends in a zero.
    char name[sizeof(point.Info.szName) + 1] = {};
    memcpy(name, point.Info.szName, sizeof(point.Info.szName));
    const int count = point.Info.wRadius;  // the radius field holds the count
    // Inserting at 0 puts the latest match on top, so the list runs in reverse order of the stored
    // points.
    const int row = m_lstExtinguisher.InsertItem(0, CString(name));
    m_lstExtinguisher.SetItemText(row, 1, Decimal(count));
    m_lstExtinguisher.SetItemText(row, 3, Degrees(point.Points[0].first));
    m_lstExtinguisher.SetItemText(row, 4, Degrees(point.Points[0].second));
    // The total adds up the counts and not the rows: two points holding 4 and 6 give 10.
    total += count;
  }
  m_strExtinguisherCount = Decimal(total);
}

void CDlgResSearch::OnSendDispatch() {
  CTrakonDlg* main = CTrakonDlg::GetMainDlg();
  if (main == nullptr) return;
  main->CreateSendCmdDlg();
  CDlgSendCMD* dispatch = main->GetSendCmdDlg();
  // A dispatch window that is already open keeps its position and vehicle list, so work begun
  // there is not replaced.
  if (dispatch == nullptr || dispatch->IsWindowVisible()) return;
  // Degrees become whole millionths, cut off and not rounded: 113.5 gives 113500000. Even 180
  // degrees gives 180000000, well within an int.
  const int longitude = static_cast<int>(TextNumber(m_strLongitude) * kMicroDegrees);
  const int latitude = static_cast<int>(TextNumber(m_strLatitude) * kMicroDegrees);
  dispatch->SetPosition(&longitude, &latitude);
  std::list<VehiNameItem> vehicles;
  for (int row = 0; row < m_lstMilitia.GetItemCount(); ++row) {
    VehiNameItem item = {};
    item.nVehiId = static_cast<int32_t>(m_lstMilitia.GetItemKey(row));
    // wcsncpy adds no terminator to a name of the full 31 characters; the zeroed item supplies it.
    wcsncpy(item.szName, m_lstMilitia.GetItemText(row, 0).Left(kNameChars).GetString(), kNameChars);
    vehicles.push_back(item);
  }
  dispatch->SetDevList(vehicles);
  dispatch->CenterWindow();
  dispatch->ShowWindow(SW_SHOW);
}

// The SMS window with the vehicles of the militia found, as the dispatch
// window gets them; a window already open is left as it is.
void CDlgResSearch::OnSendSms() {
  CTrakonDlg* main = CTrakonDlg::GetMainDlg();
  CDlgSendSMS* sms = main != nullptr ? main->GetSendSMSDlg() : nullptr;
  if (sms == nullptr || sms->IsWindowVisible()) return;
  for (int row = 0; row < m_lstMilitia.GetItemCount(); ++row) {
    const int vehicleId = static_cast<int>(m_lstMilitia.GetItemKey(row));
    // The key leads to the vehicle, and the SMS window is given the id of its main device. A
    // vehicle that is not found is left out.
    if (CVehicleBase* vehicle = CVMgrVehicle::GetInstance()->FindById(vehicleId)) sms->AddVehicle(vehicle->GetMainDevId());
  }
  sms->CenterWindow();
  sms->ShowWindow(SW_SHOW);
}

void CDlgResSearch::OnShowAlarmPicture() {
  CTrakonDlg* main = CTrakonDlg::GetMainDlg();
  if (main == nullptr) return;
  // The window is created before it is asked for; the null test covers the case that there is
  // none. One already on screen is not moved.
  main->CreateAlarmPicDlg();
  CDlgAlarmPic* picture = main->GetAlarmPicDlg();
  if (picture == nullptr || picture->IsWindowVisible()) return;
  picture->CenterWindow();
  picture->ShowWindow(SW_SHOW);
}

void CDlgResSearch::OnListClick(NMHDR* pNMHDR, LRESULT* pResult) {
  *pResult = 0;
  const auto* item = reinterpret_cast<const NMITEMACTIVATE*>(pNMHDR);
  // The item is -1 for a click below the rows. Clicks in the other columns select the row without
  // changing its check box.
  if (m_lstMilitia.GetSelectedCount() == 0 || item->iItem < 0 || item->iSubItem != 0) return;
  m_lstMilitia.SetCheck(item->iItem, !m_lstMilitia.GetCheck(item->iItem));
}

// The latched button is also the record of which list is in front; the two click handlers read it
// and do nothing when their list is already shown.
void CDlgResSearch::ShowList(BOOL militia) {
  m_btnMilitia.SetLatched(militia);
  m_btnExtinguishers.SetLatched(!militia);
  m_lstMilitia.ShowWindow(militia ? SW_SHOW : SW_HIDE);
  m_lstExtinguisher.ShowWindow(militia ? SW_HIDE : SW_SHOW);
  m_btnMilitia.Invalidate();
  m_btnExtinguishers.Invalidate();
}

void CDlgResSearch::OnShowMilitia() {
  if (!m_btnMilitia.IsLatched()) ShowList(TRUE);
}

void CDlgResSearch::OnShowExtinguishers() {
  if (!m_btnExtinguishers.IsLatched()) ShowList(FALSE);
}
