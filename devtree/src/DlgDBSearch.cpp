/*
 * Finds vehicles by five search texts and hands the chosen one to the combo box dialog that owns
 * this window. A search reads the edit fields, asks the vehicle manager for matches and fills the
 * list, with a vehicle pointer stored in each row. A click reads that pointer back, writes the
 * choice into the owner's combo and notifies the owner's parent. Without an owner set beforehand,
 * a click has no effect.
 */
#include "DlgDBSearch.h"

#include <iterator>

#include "DevGroup.h"
#include "DlgDevCombobox.h"
#include "Language.h"
#include "ProgramResources.h"
#include "UIManager.h"
#include "VMgrGroup.h"
#include "VMgrVehicle.h"
#include "VehicleBase.h"

namespace {

constexpr int kCaptionText = 1000;
constexpr int kNoGroupText = 11003;
constexpr COLORREF kDefaultHeadText = 0xFFFFFF;

struct Label {
  int control;
  int text;
};
const Label kLabels[] = {{1567, 39783}, {1566, 21006}, {1565, 39789}, {1564, 84209}, {1563, 39785}};

struct Input {
  int control;
  int limit;
};
// The limits count characters and bind only what the user types or pastes; text set by the program
// is not cut.
const Input kInputs[] = {{CDlgDBSearch::IDC_NUMBER, 32},
                         {CDlgDBSearch::IDC_FLEET, 32},
                         {CDlgDBSearch::IDC_COMPANY, 32},
                         {CDlgDBSearch::IDC_DRIVER, 32},
                         {CDlgDBSearch::IDC_SIM, 20}};

CString GroupName(CVehicleBase* vehicle) {
  // The vehicle holds only a group id, so the name needs a look-up; an id without a group shows
  // the "no group" text.
  CDevGroup* group = CVMgrGroup::GetInstance()->FindGroup(vehicle->GetGroupId());
  return group != nullptr ? CString(group->GetName()) : LangText(kNoGroupText);
}

using Cell = CString (*)(CVehicleBase*);
// A plain function pointer is enough because the lambdas in the table capture nothing; that lets
// GroupName stand beside them.
struct Column {
  int header;
  int width;
  Cell value;
};
const Column kColumns[] = {
    {1000, 70, [](CVehicleBase* v) { return v->GetName(); }},
    {39783, 80, [](CVehicleBase* v) { return v->GetMainDevIdnoText(); }},
    {21006, 90, &GroupName},
    {39789, 100, [](CVehicleBase* v) { return v->GetVehicleCompany(); }},
    {39785, 110, [](CVehicleBase* v) { return v->GetMainDevSimText(); }},
    {84209, 80, [](CVehicleBase* v) { return v->GetDriverName(); }},
};

void ColourFrame(CXGroupBox& frame) {
  CUIManager& ui = CUIManager::Instance();
  frame.SetBackgroundColor(ui.GetRecSearchBkColor());
  frame.SetBorderColor(ui.GetRecSearchBkColor());
  frame.SetCaptionColor(ui.GetColor(L"m_dwRGBHeadCtrlTextColor", kDefaultHeadText));
  frame.Invalidate();
}

}  // namespace

BEGIN_MESSAGE_MAP(CDlgDBSearch, CDlgPopupBase)
ON_WM_SIZE()
ON_BN_CLICKED(IDC_SEARCH, Search)
ON_NOTIFY(NM_CLICK, IDC_LIST, OnClickList)
ON_NOTIFY(NM_DBLCLK, IDC_LIST, OnDblClickList)
END_MESSAGE_MAP()

CDlgDBSearch::CDlgDBSearch(CWnd* pParent) : CDlgPopupBase(IDD, pParent) { RegisterProgramResources(); }

CDlgDBSearch::~CDlgDBSearch() = default;

void CDlgDBSearch::DoDataExchange(CDataExchange* pDX) {
  CDlgPopupBase::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_SEARCH, m_btnSearch);
  DDX_Control(pDX, IDC_LIST, m_List);
  DDX_Control(pDX, IDC_FRAME_INPUTS, m_frameInputs);
  DDX_Control(pDX, IDC_FRAME_LIST, m_frameList);
  DDX_Text(pDX, IDC_NUMBER, m_strNumber);
  DDX_Text(pDX, IDC_FLEET, m_strFleet);
  DDX_Text(pDX, IDC_COMPANY, m_strCompany);
  DDX_Text(pDX, IDC_DRIVER, m_strDriver);
  DDX_Text(pDX, IDC_SIM, m_strSim);
}

BOOL CDlgDBSearch::OnInitDialog() {
  CDlgPopupBase::OnInitDialog();
  m_btnSearch.SetImages();
  SetWindowTextW(LangText(kCaptionText));
  for (const Label& label : kLabels) SetDlgItemTextW(label.control, LangText(label.text));
  for (const Input& input : kInputs) SendDlgItemMessageW(input.control, EM_LIMITTEXT, input.limit, 0);
  m_btnSearch.SetText(LangText(35007));
  m_List.SetExtendedStyle(m_List.GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
  int column = 0;
  for (const Column& entry : kColumns) {
    m_List.InsertColumn(column++, LangText(entry.header), LVCFMT_CENTER, entry.width);
  }
  ColourFrame(m_frameInputs);
  ColourFrame(m_frameList);
  return TRUE;
}

void CDlgDBSearch::OnSize(UINT nType, int cx, int cy) {
  CDlgPopupBase::OnSize(nType, cx, cy);
  CenterWindow(GetOwner());
}

void CDlgDBSearch::OnSizeClient(UINT, int, int) {}

void CDlgDBSearch::Reset() {
  m_List.DeleteAllItems();
  m_strNumber.Empty();
  m_strFleet.Empty();
  m_strCompany.Empty();
  m_strDriver.Empty();
  m_strSim.Empty();
  // Pushes the emptied members into the edit fields. Without it the old texts would stay visible,
  // and the next search would read them back.
  UpdateData(FALSE);
}

void CDlgDBSearch::EnableInputs(BOOL enable) {
  m_btnSearch.EnableWindow(enable);
  for (const Input& input : kInputs) {
    if (CWnd* edit = GetDlgItem(input.control)) edit->EnableWindow(enable);
  }
}

void CDlgDBSearch::Search() {
  // The inputs stay disabled while the list is rebuilt. The loop below skips a failed row instead
  // of returning, so the call that enables them again is reached.
  EnableInputs(FALSE);
  UpdateData(TRUE);
  m_List.DeleteAllItems();
  // Takes its text by value, so the members keep the case the user typed.
  auto lower = [](CString text) {
    text.MakeLower();
    return text;
  };
  CVMgrVehicle::VehicleMap found;
  // The order here is SIM, driver, company, number, fleet, which is not the order of the fields on
  // screen. All five are strings, so a swap would still compile.
  CVMgrVehicle::GetInstance()->Search(lower(m_strSim), lower(m_strDriver), lower(m_strCompany), lower(m_strNumber),
                                      lower(m_strFleet), found);
  int row = 0;
  for (const auto& [idno, vehicle] : found) {
    const int index = m_List.InsertItem(row++, kColumns[0].value(vehicle));
    if (index < 0) continue;
    for (int column = 1; column < static_cast<int>(std::size(kColumns)); ++column) {
      m_List.SetItemText(index, column, kColumns[column].value(vehicle));
    }
    // The row borrows the pointer and does not own it: the vehicle has to live as long as the row
    // may be clicked.
    m_List.SetItemData(index, reinterpret_cast<DWORD_PTR>(vehicle));
  }
  EnableInputs(TRUE);
}

CVehicleBase* CDlgDBSearch::SelectedVehicle() {
  POSITION position = m_List.GetFirstSelectedItemPosition();
  // Nothing is selected when the click lands on an empty part of the list, so callers must expect
  // null.
  if (position == nullptr) return nullptr;
  const int row = m_List.GetNextSelectedItem(position);
  return reinterpret_cast<CVehicleBase*>(m_List.GetItemData(row));
}

void CDlgDBSearch::OnClickList(NMHDR*, LRESULT* pResult) {
  *pResult = 0;
  CVehicleBase* vehicle = SelectedVehicle();
  if (vehicle == nullptr || m_pOwnerCombo == nullptr) return;
  CString text;
  // This has the "name(idno)" shape that CDlgDevCombobox::GetSelectedId splits at the bracket.
  text.Format(L"%s(%s)", vehicle->GetName().GetString(), vehicle->GetMainDevIdnoText().GetString());
  m_pOwnerCombo->GetCombo().SetWindowTextW(text);
  m_pOwnerCombo->SetSelectedId(vehicle->GetId());
  // SendMessage waits, so the host has dealt with the new id before the click handler returns.
  if (CWnd* host = m_pOwnerCombo->GetParent()) host->SendMessage(WM_DEVCOMBO_LOCATE, vehicle->GetId(), 0);
}

void CDlgDBSearch::OnDblClickList(NMHDR*, LRESULT* pResult) {
  *pResult = 0;
  // The first click of the pair has already passed the vehicle on through OnClickList, so only the
  // base's OK handling is left to run.
  if (SelectedVehicle() != nullptr) CDlgPopupBase::OnOK();
}
