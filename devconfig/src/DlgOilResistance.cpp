/*
 * Edits the table that maps a sensor's resistance to fuel for a vehicle's main device, and sends
 * the tables to the server library. A background query fills m_mapRecords, keyed by device id, and
 * ShowRecord puts one entry into the list. Edits live in the list until SaveDevice writes them
 * back to the map, and SaveAll then sends the whole map. The query callback and the window share
 * the map, so access to it goes through m_mutex. m_nCurrentId tells which vehicle the list belongs
 * to.
 */
#include "DlgOilResistance.h"

#include <cstring>
#include <cwchar>
#include <vector>

#include "DlgAddResistance.h"
#include "DlgDevList.h"
#include "DrawHelpers.h"
#include "Language.h"
#include "MsgTip.h"
#include "PathManager.h"
#include "ProgramResources.h"
#include "VMgrVehicle.h"
#include "VehicleBase.h"
#include "wirox.h"
#include "wirox_tasks.h"

namespace {

// The statistics time is accepted from 10 to 60, both included.
enum { kListMarginBottom = 115, kMinStatTime = 10, kMaxStatTime = 60 };
enum { RECORD_POINT = 1, RECORD_END2 = 2, RECORD_END3 = 3 };

// Splits a comma-separated field that need not be terminated; strnlen keeps the read inside it.
// "10,20" gives "10" and "20", a trailing comma adds an empty last value, and an empty field gives
// no values.
std::vector<CString> SplitPoints(const char* field, size_t size) {
  std::vector<CString> values;
  const CString text(std::string(field, strnlen(field, size)).c_str());
  int start = 0;
  while (start <= text.GetLength() && !text.IsEmpty()) {
    int comma = text.Find(L',', start);
    if (comma < 0) comma = text.GetLength();
    values.push_back(text.Mid(start, comma - start));
    start = comma + 1;
  }
  return values;
}

// Zero-fills the field and cuts the text to size - 1 bytes, so a terminator remains: "12345" in a
// field of 4 is stored as "123".
void CopyText(char* field, size_t size, const CString& text) {
  std::memset(field, 0, size);
  const CStringA narrow(text);
  std::memcpy(field, narrow.GetString(), std::min(static_cast<size_t>(narrow.GetLength()), size - 1));
}

}  // namespace

BEGIN_MESSAGE_MAP(CDlgOilResistance, CDevConfigBase)
ON_WM_SIZE()
ON_WM_DESTROY()
ON_WM_ERASEBKGND()
ON_WM_CTLCOLOR()
ON_BN_CLICKED(CDlgOilResistance::IDC_ADD, OnAdd)
ON_BN_CLICKED(CDlgOilResistance::IDC_DELETE, OnDelete)
ON_BN_CLICKED(CDlgOilResistance::IDC_COPY, OnCopy)
ON_MESSAGE(CDlgOilResistance::WM_DOWNLOAD_END2, OnDownloadEnd2)
ON_MESSAGE(CDlgOilResistance::WM_DOWNLOAD_END3, OnDownloadEnd3)
ON_MESSAGE(CDlgOilResistance::WM_SAVE_REPLY, OnSaveReply)
ON_MESSAGE(CDlgOilResistance::WM_SELECT_VEHICLE, OnSelectVehicle)
END_MESSAGE_MAP()

CDlgOilResistance::CDlgOilResistance(CWnd* pParent) : CDevConfigBase(IDD, pParent) { RegisterProgramResources(); }

CDlgOilResistance::~CDlgOilResistance() { StopQuery(); }

void CDlgOilResistance::DoDataExchange(CDataExchange* pDX) {
  CDevConfigBase::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_POINTS, m_lstPoints);
  DDX_Control(pDX, IDC_ADD, m_btnAdd);
  DDX_Control(pDX, IDC_DELETE, m_btnDelete);
  DDX_Control(pDX, IDC_COPY, m_btnCopy);
  DDX_Control(pDX, IDOK, m_btnOK);
  DDX_Control(pDX, IDCANCEL, m_btnCancel);
  DDX_Text(pDX, IDC_THRESHOLD, m_strThreshold);
  DDX_Text(pDX, IDC_STAT_TIME, m_strStatTime);
}

BOOL CDlgOilResistance::OnInitDialog() {
  CDevConfigBase::OnInitDialog();
  // Set before StartQuery, whose callback posts the end of the download to this handle.
  m_hNotify = GetSafeHwnd();
  m_btnOK.SetWindowText(LangText(30022));
  m_btnCancel.SetWindowText(LangText(10003));
  m_btnDelete.SetWindowText(LangText(10036));
  m_btnAdd.SetWindowText(LangText(10034));
  m_btnCopy.SetWindowText(LangText(30023));
  for (CCxTextButton* button : {&m_btnAdd, &m_btnDelete, &m_btnCopy, &m_btnOK, &m_btnCancel}) {
    button->SetImages(nullptr, nullptr, nullptr, nullptr);
  }
  // The copy caption is longer than the theme's button picture.
  CRect copy;
  m_btnCopy.GetWindowRect(&copy);
  m_btnCopy.SetWindowPos(nullptr, 0, 0, copy.Width() * 3 / 2, copy.Height(), SWP_NOMOVE | SWP_NOZORDER);
  SetDlgItemText(1469, LangText(27099));
  SetDlgItemText(1471, LangText(39664));
  SetDlgItemText(1256, LangText(27090));
  SetDlgItemText(1472, LangText(27091));
  // The time field is hidden but still takes part in the data exchange, so SaveDevice checks and
  // stores the value that ShowRecord put there.
  for (int id : {static_cast<int>(IDC_STAT_TIME), 1256, 1472}) GetDlgItem(id)->ShowWindow(SW_HIDE);
  m_lstPoints.SetExtendedStyle(m_lstPoints.GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
  m_lstPoints.InsertColumn(0, LangText(27087), LVCFMT_LEFT, 180);
  m_lstPoints.InsertColumn(1, LangText(27088), LVCFMT_LEFT, 180);
  CRect client;
  GetClientRect(&client);
  Layout(client.Width(), client.Height());
  StartQuery();
  // The buttons stay off until a vehicle is selected, because without one there is no device to
  // store a record for.
  EnableButtons(FALSE);
  return TRUE;
}

void CDlgOilResistance::OnSize(UINT nType, int cx, int cy) {
  CDevConfigBase::OnSize(nType, cx, cy);
  Layout(cx, cy);
}

void CDlgOilResistance::Layout(int cx, int cy) {
  // WM_SIZE can arrive before the controls are attached, when there is nothing to move yet.
  if (m_lstPoints.GetSafeHwnd() == nullptr) return;
  // The list gives up 115 pixels for the controls below it: a height of 500 leaves 385. The lower
  // bound of 0 covers a page shorter than that.
  m_lstPoints.MoveWindow(0, 0, cx, std::max(0, cy - kListMarginBottom));
  CenterCtrlsAtBottom(m_hWnd, {&m_btnAdd, &m_btnDelete, &m_btnCopy, &m_btnOK, &m_btnCancel});
}

// The page takes the colour of the pop-up body it sits in.
BOOL CDlgOilResistance::OnEraseBkgnd(CDC* pDC) {
  CRect client;
  GetClientRect(&client);
  pDC->FillSolidRect(&client, CPathManager::GetInstance()->m_dwRGBDlgPopupBaseCtrlBK);
  return TRUE;
}

// Static controls get the page colour both behind their text and in the rest of their area. The
// brush is a member because Windows still uses it after this handler returns, and it is created
// once.
HBRUSH CDlgOilResistance::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
  if (nCtlColor != CTLCOLOR_STATIC) return CDevConfigBase::OnCtlColor(pDC, pWnd, nCtlColor);
  const COLORREF body = CPathManager::GetInstance()->m_dwRGBDlgPopupBaseCtrlBK;
  if (!m_brushBody.GetSafeHandle()) m_brushBody.CreateSolidBrush(body);
  pDC->SetBkColor(body);
  return static_cast<HBRUSH>(m_brushBody.GetSafeHandle());
}

void CDlgOilResistance::OnDestroy() {
  // The query is stopped while m_hNotify is still valid, and the handle is cleared afterwards.
  StopQuery();
  m_hNotify = nullptr;
  if (m_hSave != nullptr) {
    WIROX_MCReleaseHandle(m_hSave);
    m_hSave = nullptr;
  }
  CDevConfigBase::OnDestroy();
}

void CDlgOilResistance::EnableButtons(BOOL enable) {
  for (CCxTextButton* button : {&m_btnAdd, &m_btnDelete, &m_btnCopy, &m_btnOK, &m_btnCancel}) {
    button->EnableWindow(enable);
  }
}

// Stops before closing, then nulls the handle, so the repeated call from the destructor does
// nothing.
void CDlgOilResistance::StopQuery() {
  if (m_hDownload == nullptr) return;
  WIROX_USRStopDevOliResistance(m_hDownload);
  WIROX_USRCloseDevOliResistance(m_hDownload);
  m_hDownload = nullptr;
}

void CDlgOilResistance::StartQuery() {
  SetDlgItemText(IDC_STATUS, LangText(39803));
  // A query that is still open is ended first, so its handle is not overwritten.
  StopQuery();
  WIROX_USROpenDevOliResistance(&m_hDownload);
  // The callback is registered before the start so that no early record is missed.
  WIROX_USRSetDevOliResistanceCB(m_hDownload, this, &CDlgOilResistance::OnRecordCB);
  WIROX_USRStartDevOliResistance(m_hDownload);
}

// On the library's thread: records go into the map, the ends are posted.
void CDlgOilResistance::OnRecordCB(int type, const void* record, void* user) {
  auto* page = static_cast<CDlgOilResistance*>(user);
  if (page == nullptr) return;
  if (type == RECORD_POINT && record != nullptr) {
    OilResistanceRecord copy;
    std::memcpy(&copy, record, sizeof(copy));
    const std::string idno(copy.szDevIDNO, strnlen(copy.szDevIDNO, sizeof(copy.szDevIDNO)));
    std::lock_guard<std::mutex> lock(page->m_mutex);
    // emplace keeps an entry that already exists. A table edited and stored by BuildRecord is
    // therefore not overwritten by a download that arrives later, and of two downloaded records
    // for one device the first stays.
    page->m_mapRecords.emplace(idno, copy);
  } else if ((type == RECORD_END2 || type == RECORD_END3) && page->m_hNotify != nullptr) {
    ::PostMessageW(page->m_hNotify, type == RECORD_END2 ? WM_DOWNLOAD_END2 : WM_DOWNLOAD_END3, 0, 0);
  }
}

LRESULT CDlgOilResistance::OnDownloadEnd2(WPARAM, LPARAM) {
  SetDlgItemText(IDC_STATUS, LangText(60002));
  return 0;
}

LRESULT CDlgOilResistance::OnDownloadEnd3(WPARAM, LPARAM) {
  SetDlgItemText(IDC_STATUS, LangText(60003));
  return 0;
}

// Copies the record out under the lock, so the caller can use it while the callback adds others.
// On a miss the target is left untouched.
bool CDlgOilResistance::FindRecord(const std::string& idno, OilResistanceRecord* record) {
  std::lock_guard<std::mutex> lock(m_mutex);
  const auto found = m_mapRecords.find(idno);
  if (found == m_mapRecords.end()) return false;
  *record = found->second;
  return true;
}

size_t CDlgOilResistance::GetRecordCount() {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_mapRecords.size();
}

void CDlgOilResistance::ShowVehicle(int vehicleId) {
  CVehicleBase* vehicle = CVMgrVehicle::GetInstance()->FindById(vehicleId);
  // The id is taken over even when no such vehicle exists. The buttons go off in that case, and
  // the list keeps its rows.
  m_nCurrentId = vehicleId;
  if (vehicle == nullptr) {
    EnableButtons(FALSE);
    return;
  }
  ShowRecord(vehicle->GetMainDevIdnoText());
  EnableButtons(TRUE);
}

void CDlgOilResistance::SelectDevice(int vehicleId) { ShowVehicle(vehicleId); }

// The settings window's route: the previous vehicle's edits are not stored.
LRESULT CDlgOilResistance::OnSelectVehicle(WPARAM, LPARAM lParam) {
  auto* vehicle = reinterpret_cast<CVehicleBase*>(lParam);
  // A null vehicle turns the buttons off and leaves m_nCurrentId at the previous vehicle.
  if (vehicle == nullptr) {
    EnableButtons(FALSE);
    return 0;
  }
  ShowRecord(vehicle->GetMainDevIdnoText());
  m_nCurrentId = vehicle->GetId();
  EnableButtons(TRUE);
  return 0;
}

void CDlgOilResistance::ShowRecord(const CString& idno) {
  // The list must be empty first, since InsertPoint checks a new row against the rows already
  // there.
  m_lstPoints.DeleteAllItems();
  OilResistanceRecord record;
  if (FindRecord(std::string(CStringA(idno).GetString()), &record)) {
    const std::vector<CString> resistances = SplitPoints(record.szResistance, sizeof(record.szResistance));
    const std::vector<CString> fuels = SplitPoints(record.szOil, sizeof(record.szOil));
    // Values are paired by position and a surplus in the longer list is dropped. InsertPoint may
    // refuse a pair, and such a pair is also missing from what SaveDevice later stores.
    for (size_t i = 0; i < std::min(resistances.size(), fuels.size()); ++i) InsertPoint(resistances[i], fuels[i]);
    m_strStatTime.Format(L"%d", record.nStatTime);
    m_strThreshold.Format(L"%d", record.nThreshold);
  } else {
    // Defaults for a device without a record. The 30 lies within the accepted 10 to 60, so saving
    // them unchanged passes the check.
    m_strStatTime = L"30";
    m_strThreshold = L"2";
  }
  UpdateData(FALSE);
}

// Rows stay sorted by resistance and the fuel monotonic in the direction the
// first two rows set.
BOOL CDlgOilResistance::InsertPoint(const CString& resistance, const CString& fuel) {
  if (resistance.IsEmpty() || fuel.IsEmpty()) return FALSE;
  const double r = std::wcstod(resistance, nullptr);
  const float f = static_cast<float>(std::wcstod(fuel, nullptr));
  const int rows = m_lstPoints.GetItemCount();
  auto resistanceAt = [this](int row) { return std::wcstod(m_lstPoints.GetItemText(row, 0), nullptr); };
  auto fuelAt = [this](int row) { return static_cast<float>(std::wcstod(m_lstPoints.GetItemText(row, 1), nullptr)); };
  // Starts as "append": it stays so when no row has a greater resistance, and for the first row of
  // an empty list.
  int place = rows;
  if (rows == 1) {
    // With one row there is no direction yet, so the fuel is not checked. The second point sets
    // the direction for those that follow.
    if (r == resistanceAt(0)) return FALSE;
    place = r < resistanceAt(0) ? 0 : 1;
  } else if (rows >= 2) {
    // Equal fuel in the first two rows counts as ascending.
    const bool ascending = fuelAt(0) <= fuelAt(1);
    for (int row = 0; row < rows; ++row) {
      if (resistanceAt(row) == r) return FALSE;
      // The rows are sorted, so the first greater resistance is the insertion place, and no equal
      // one can follow it.
      if (resistanceAt(row) > r) {
        place = row;
        break;
      }
    }
    bool fits = false;
    if (place == 0) {
      fits = ascending ? f < fuelAt(0) : f > fuelAt(0);
    } else if (place == rows) {
      fits = ascending ? f > fuelAt(rows - 1) : f < fuelAt(rows - 1);
    } else {
      fits = ascending ? fuelAt(place - 1) < f && f < fuelAt(place) : fuelAt(place) < f && f <= fuelAt(place - 1);
    }
    if (!fits) return FALSE;
  }
  const int row = m_lstPoints.InsertItem(place, resistance);
  m_lstPoints.SetItemText(row, 1, fuel);
  return TRUE;
}

// Inverse of SplitPoints: rows (10, 5) and (20, 8) give "10,20" and "5,8". The text is appended,
// so the caller passes empty strings.
void CDlgOilResistance::JoinPoints(CString& resistances, CString& fuels) {
  for (int row = 0; row < m_lstPoints.GetItemCount(); ++row) {
    if (row > 0) {
      resistances += L",";
      fuels += L",";
    }
    resistances += m_lstPoints.GetItemText(row, 0);
    fuels += m_lstPoints.GetItemText(row, 1);
  }
}

// Stores the list and fields in the map under the given vehicle and sends nothing. FALSE means the
// time was out of range and the operator has been told. A time that is not a number reads as 0 and
// is refused the same way.
BOOL CDlgOilResistance::SaveDevice(int vehicleId) {
  UpdateData(TRUE);
  CString resistances, fuels;
  JoinPoints(resistances, fuels);
  const long statTime = std::wcstol(m_strStatTime, nullptr, 10);
  if (statTime < kMinStatTime || statTime > kMaxStatTime) {
    ShowMsgTip(LangText(27089), L"", 0);
    return FALSE;
  }
  BuildRecord(resistances, fuels, static_cast<int>(statTime), static_cast<int>(std::wcstol(m_strThreshold, nullptr, 10)),
              vehicleId);
  return TRUE;
}

void CDlgOilResistance::BuildRecord(const CString& resistances, const CString& fuels, int statTime, int threshold,
                                    int vehicleId) {
  CVehicleBase* vehicle = CVMgrVehicle::GetInstance()->FindById(vehicleId);
  // An unknown vehicle is skipped without a message, and SaveDevice still returns TRUE.
  if (vehicle == nullptr) return;
  OilResistanceRecord record = {};
  CopyText(record.szDevIDNO, sizeof(record.szDevIDNO), vehicle->GetMainDevIdnoText());
  record.nStatTime = statTime;
  record.nThreshold = threshold;
  CopyText(record.szResistance, sizeof(record.szResistance), resistances);
  CopyText(record.szOil, sizeof(record.szOil), fuels);
  // The key is taken from the filled field, the same way OnRecordCB does it, so that the entry
  // replaces the downloaded one for this device.
  const std::string idno(record.szDevIDNO, strnlen(record.szDevIDNO, sizeof(record.szDevIDNO)));
  // The lock is taken only for the store itself; the record was built without it.
  std::lock_guard<std::mutex> lock(m_mutex);
  m_mapRecords[idno] = record;
}

void CDlgOilResistance::OnAdd() {
  // The add window is modeless, created on first use and then reused. While it is visible another
  // press does nothing.
  if (!m_pAdd) {
    m_pAdd = std::make_unique<CDlgAddResistance>(this);
    m_pAdd->Create(CDlgAddResistance::IDD, this);
  }
  if (m_pAdd->IsWindowVisible()) return;
  m_pAdd->CenterWindow();
  m_pAdd->ShowWindow(SW_SHOW);
  m_pAdd->SetForegroundWindow();
}

void CDlgOilResistance::OnDelete() {
  POSITION position = m_lstPoints.GetFirstSelectedItemPosition();
  if (position == nullptr) return;
  const int row = m_lstPoints.GetNextSelectedItem(position);
  m_lstPoints.DeleteItem(row);
  const int count = m_lstPoints.GetItemCount();
  if (count == 0) return;
  // Keeps a row selected so that Delete can be pressed repeatedly. Removing the last of three rows
  // leaves two and selects index 1; removing the first selects the row that moved up to index 0.
  m_lstPoints.SetItemState(row < count ? row : count - 1, LVIS_SELECTED, LVIS_SELECTED);
}

// Stores the current list first, so that unsaved edits are part of the copy. The record is then
// read back from the map and written under the chosen vehicles, replacing the tables they had, and
// everything is sent.
void CDlgOilResistance::CopyToVehicles(const std::list<int>& vehicleIds) {
  if (!SaveDevice(m_nCurrentId)) return;
  CVehicleBase* current = CVMgrVehicle::GetInstance()->FindById(m_nCurrentId);
  OilResistanceRecord record;
  if (current == nullptr || !FindRecord(std::string(CStringA(current->GetMainDevIdnoText()).GetString()), &record)) {
    return;
  }
  const CString resistances(std::string(record.szResistance, strnlen(record.szResistance, 512)).c_str());
  const CString fuels(std::string(record.szOil, strnlen(record.szOil, 512)).c_str());
  for (int vehicleId : vehicleIds) BuildRecord(resistances, fuels, record.nStatTime, record.nThreshold, vehicleId);
  SaveAll();
}

void CDlgOilResistance::OnCopy() {
  // Stores before the picker opens, so a wrong time is reported before the operator chooses
  // vehicles. The edits remain in the map even if the picker is cancelled.
  if (!SaveDevice(m_nCurrentId)) return;
  CDlgDevList picker(this);
  picker.SetCheckBox(1);
  if (picker.DoModal() != IDOK || picker.GetCheckedIds().empty()) return;
  CopyToVehicles(picker.GetCheckedIds());
}

// Sends the whole map, not just the current vehicle: downloaded records go along with edited ones.
// Returns false, with the buttons left as they are, if there is nothing to send.
bool CDlgOilResistance::SaveAll() {
  std::vector<OilResistanceRecord> records;
  {
    // The records are copied inside this block so that the lock is free again before the library
    // is called.
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const auto& entry : m_mapRecords) records.push_back(entry.second);
  }
  if (records.empty()) return false;
  // The buttons stay off while the save runs; OnSaveReply turns them on again after a refusal.
  EnableButtons(FALSE);
  if (m_hSave != nullptr) WIROX_MCReleaseHandle(m_hSave);
  m_hSave = nullptr;
  WIROX_MCSetDevOliResistance(records.data(), static_cast<int>(records.size()), this, &CDlgOilResistance::OnSaveCB,
                              &m_hSave);
  return true;
}

void CDlgOilResistance::OnOK() {
  if (!SaveDevice(m_nCurrentId)) return;
  SaveAll();
}

// Posts the code and leaves the rest to OnSaveReply. A null m_hNotify means the window is gone,
// and the result is dropped.
void CDlgOilResistance::OnSaveCB(int code, intptr_t, void* user) {
  const auto* page = static_cast<const CDlgOilResistance*>(user);
  if (page != nullptr && page->m_hNotify != nullptr) ::PostMessageW(page->m_hNotify, WM_SAVE_REPLY, code, 0);
}

LRESULT CDlgOilResistance::OnSaveReply(WPARAM wParam, LPARAM) {
  if (wParam == SAVE_REFUSED) {
    ShowMsgTip(LangText(69515), L"", 0);
    // After a refusal the page stays open with its edits, so the save can be repeated.
    EnableButtons(TRUE);
  } else if (wParam == SAVE_DONE) {
    ShowMsgTip(LangText(39012), L"", 0);
    // The close is posted, not sent, so this handler returns before the parent ends the dialog
    // that holds this page.
    if (CWnd* parent = GetParent()) parent->PostMessage(WM_CLOSE);
  }
  return 0;
}

// The base handler would call EndDialog on this child page, which would only hide it. The request
// goes to the parent window, whose OnClose ends the whole dialog.
void CDlgOilResistance::OnCancel() {
  if (CWnd* parent = GetParent()) parent->PostMessage(WM_CLOSE);
}
