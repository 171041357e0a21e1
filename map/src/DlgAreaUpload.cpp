#include "DlgAreaUpload.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>

#include "DevBase.h"
#include "Language.h"
#include "VMgrDevice.h"
#include "VMgrGroup.h"
#include "VMgrVehicle.h"
#include "VehicleBase.h"

namespace {

enum { KIND_ALL = 1, KIND_GROUP = 2, KIND_DEVICE = 3 };

}  // namespace

CDlgAreaUpload::CDlgAreaUpload(CWnd* pParent) : CDlgPopupBase(IDD, pParent) {}

BOOL CDlgAreaUpload::OnInitDialog() {
  CDlgPopupBase::OnInitDialog();
  m_lstArea.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | LVS_REPORT | LVS_SHOWSELALWAYS, CRect(0, 0, 10, 10), this,
                   IDC_AREA_LIST);
  m_lstArea.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_CHECKBOXES | LVS_EX_GRIDLINES);
  m_lstArea.InsertColumn(COL_NAME, LangText(69101), LVCFMT_LEFT, 95);
  m_lstArea.InsertColumn(COL_CATEGORY, LangText(69102), LVCFMT_LEFT, 90);
  m_lstArea.InsertColumn(COL_TEXT, LangText(82503), LVCFMT_LEFT, 87);
  CRect client;
  GetClientRect(&client);
  OnSizeClient(SIZE_RESTORED, client.Width(), client.Height());
  return TRUE;
}

void CDlgAreaUpload::OnSizeClient(UINT, int cx, int cy) {
  if (m_lstArea.GetSafeHwnd() == nullptr) return;
  const int top = kTitleHeight + 8;
  m_lstArea.MoveWindow(8, top, std::max(cx - 16, 0), std::max(cy - top - kBottomHeight - 8, 0));
}

void CDlgAreaUpload::AddDevices(int kind, int id, BOOL clear) {
  CWaitCursor wait;
  if (clear) m_vecDevIds.clear();
  if (kind == KIND_DEVICE) return AddDevice(id);
  if (kind != KIND_ALL && kind != KIND_GROUP) return;
  _GPSGroupInfo group{};
  std::map<int, _GPSGroupInfo> parents;
  std::map<int, _GPSGroupInfo> groups;
  if (kind == KIND_GROUP && !CVMgrGroup::GetInstance()->GetGroupTree(id, group, parents, groups)) return;
  IdnoEntry* entries = nullptr;
  int count = 0;
  CVMgrDevice::GetInstance()->ListIdnos(entries, count);
  std::unique_ptr<IdnoEntry[]> owned(entries);
  for (int n = 0; n < count; ++n) {
    char idno[sizeof(entries[n].szIdno) + 1] = {};
    memcpy(idno, entries[n].szIdno, sizeof(entries[n].szIdno));
    CDevBase* device = CVMgrDevice::GetInstance()->FindByIdno(idno);
    if (device == nullptr) continue;
    if (kind == KIND_GROUP) {
      CVehicleBase* vehicle = CVMgrVehicle::GetInstance()->FindByDevIdno(idno);
      if (vehicle == nullptr || (vehicle->GetGroupId() != id && groups.count(vehicle->GetGroupId()) == 0)) continue;
    }
    AddDevice(device->GetDevId());
  }
}

void CDlgAreaUpload::AddDevice(int devId) {
  CDevBase* device = CVMgrDevice::GetInstance()->FindById(devId);
  if (device == nullptr || !device->IsSpecialModel() || !device->IsOnline()) return;
  if (std::find(m_vecDevIds.begin(), m_vecDevIds.end(), devId) != m_vecDevIds.end()) return;
  m_vecDevIds.push_back(devId);
}
