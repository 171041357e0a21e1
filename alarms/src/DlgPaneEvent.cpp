#include "DlgPaneEvent.h"

#include <atomic>
#include <cstring>
#include <cwchar>

#include "AutoLock.h"
#include "DownObject.h"
#include "Language.h"
#include "LogWriter.h"
#include "SnapshotPictureInfo.h"
#include "VMgrVehicle.h"
#include "MyTask.h"
#include "UIManager.h"
#include "VehicleBase.h"
#include "jobhive.h"

namespace {

std::atomic<CDlgPaneEvent*> g_pPane{nullptr};

enum { UPDATE_IDLE = 0, UPDATE_QUEUED = 2 };

}  // namespace

class CDlgPaneEvent::UpdateTask : public TMyTask<CDlgPaneEvent::UpdateTask, 10, 10000> {
 public:
  void Run() override {
    m_pVehicle->SetUpdateState(UPDATE_IDLE);
    CDlgPaneEvent* pane = g_pPane.load();
    if (pane != nullptr) pane->UpdateVehicle(m_pVehicle);
  }
  CVehicleBase* m_pVehicle = nullptr;
};

BEGIN_MESSAGE_MAP(CDlgPaneEvent, CDlgSkinPane)
ON_MESSAGE(WM_EVENT_SNAPSHOT_STATE, OnSnapshotState)
ON_MESSAGE(WM_EVENT_SNAPSHOT_PICTURE, OnSnapshotPicture)
END_MESSAGE_MAP()

CDlgPaneEvent::CDlgPaneEvent(CWnd* pParent) : CDlgSkinPane(IDD, pParent) { g_pPane.store(this); }

void CDlgPaneEvent::DrawBk(CDC* pDC) { CUIManager::Instance().DrawPaneEventBk(pDC, this); }

CDlgPaneEvent::~CDlgPaneEvent() {
  CDlgPaneEvent* self = this;
  g_pPane.compare_exchange_strong(self, nullptr);
  CAutoLock guard(&m_Lock);
  for (_tagEventInfo* row : m_lstRows) EventPool().Release(row);
  for (SnapshotPictureInfo* picture : m_lstSnapshots) delete picture;
  for (char* record : m_lstDevData) delete[] record;
}

CDlgPaneEvent* CDlgPaneEvent::GetInstance() { return g_pPane.load(); }

CObjPool<_tagEventInfo>& CDlgPaneEvent::EventPool() {
  static CObjPool<_tagEventInfo> pool(1, 4096);
  return pool;
}

void CDlgPaneEvent::AddEventInfo(_tagEventInfo* info) {
  if (info == nullptr) return;
  CAutoLock guard(&m_Lock);
  m_lstRows.push_front(info);
  while (static_cast<int>(m_lstRows.size()) > kMaxRows) {
    EventPool().Release(m_lstRows.back());
    m_lstRows.pop_back();
  }
}

int CDlgPaneEvent::GetRowCount() {
  CAutoLock guard(&m_Lock);
  return static_cast<int>(m_lstRows.size());
}

_tagEventInfo CDlgPaneEvent::GetRow(int n) {
  CAutoLock guard(&m_Lock);
  if (n < 0 || n >= static_cast<int>(m_lstRows.size())) return _tagEventInfo{};
  return *m_lstRows[static_cast<size_t>(n)];
}

void CDlgPaneEvent::PostUpdateVehicle(CVehicleBase* vehicle) {
  if (vehicle == nullptr || vehicle->GetMonitorEntry() == nullptr) return;
  if (vehicle->GetUpdateState() == UPDATE_QUEUED) return;
  vehicle->SetUpdateState(UPDATE_QUEUED);
  UpdateTask* task = UpdateTask::Pool()->Get();
  if (task == nullptr) {
    vehicle->SetUpdateState(UPDATE_IDLE);
    return;
  }
  task->m_pVehicle = vehicle;
  if (JOBHIVE_AddMainThreadTask(task, 127) == 0) {
    vehicle->SetUpdateState(UPDATE_IDLE);
    task->Release();
  }
}

namespace {

CString Text(int id) {
  CString text;
  return CLanguage::GetInstance()->GetText(text, id);
}

}  // namespace

LRESULT CDlgPaneEvent::OnSnapshotState(WPARAM wParam, LPARAM lParam) {
  _tagEventInfo* row = EventPool().Get();
  if (row == nullptr) return 0;
  const int state = static_cast<int>(wParam);
  row->nAlarm = state == 1 ? 1 : 0;
  row->strText = Text(state == 1 ? 24009 : state == 3 ? 24010 : 24008);
  const auto* request = reinterpret_cast<const CDownObject*>(lParam);
  CVehicleBase* vehicle = request ? CVMgrVehicle::GetInstance()->FindByDevId(request->GetDevId()) : nullptr;
  if (vehicle != nullptr) {
    CString text;
    text.Format(L"(%s,%s)%s", vehicle->GetName().GetString(), vehicle->GetChannelName(request->GetChannel()).GetString(),
                row->strText.GetString());
    row->strText = text;
  }
  row->nType = 104;
  GetLocalTime(&row->Time);
  AddEventInfo(row);
  return 0;
}

// The same file as the newest row is listed once.
LRESULT CDlgPaneEvent::OnSnapshotPicture(WPARAM wParam, LPARAM) {
  auto* picture = reinterpret_cast<SnapshotPictureInfo*>(wParam);
  if (picture == nullptr) return -1;
  picture->szFile[MAX_PATH - 1] = L'\0';
  GetLocalTime(&picture->Time);
  if (!m_lstSnapshots.empty() && wcscmp(m_lstSnapshots.front()->szFile, picture->szFile) == 0) {
    delete picture;
    return 0;
  }
  m_lstSnapshots.push_front(picture);
  return 0;
}

const SnapshotPictureInfo* CDlgPaneEvent::GetSnapshot(int n) const {
  return n >= 0 && n < GetSnapshotCount() ? m_lstSnapshots[static_cast<size_t>(n)] : nullptr;
}

void CDlgPaneEvent::ShowDevTran(char* record) {
  if (record == nullptr) return;
  int kind = 0;
  memcpy(&kind, record + 148, sizeof(kind));
  char idno[33] = {};
  memcpy(idno, record, 32);
  CLogWriter::GetInstance()->Log(1, L"CDlgPaneEvent::ShowDevTran: [%s] Type=%d", CString(idno).GetString(), kind);
  AddDevDataRow(record);
}

void CDlgPaneEvent::ShowDevNotice(char* record) {
  if (record != nullptr) AddDevDataRow(record);
}

void CDlgPaneEvent::AddDevDataRow(char* record) {
  if (GetDevDataCount() >= kMaxDevDataRows) {
    for (char* old : m_lstDevData) delete[] old;
    m_lstDevData.clear();
  }
  m_lstDevData.push_front(record);
}
