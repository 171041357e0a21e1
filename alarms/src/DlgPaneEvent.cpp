#include "DlgPaneEvent.h"

#include <atomic>

#include "AutoLock.h"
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

CDlgPaneEvent::CDlgPaneEvent(CWnd* pParent) : CDlgSkinPane(IDD, pParent) { g_pPane.store(this); }

void CDlgPaneEvent::DrawBk(CDC* pDC) { CUIManager::Instance().DrawPaneEventBk(pDC, this); }

CDlgPaneEvent::~CDlgPaneEvent() {
  CDlgPaneEvent* self = this;
  g_pPane.compare_exchange_strong(self, nullptr);
  CAutoLock guard(&m_Lock);
  for (_tagEventInfo* row : m_lstRows) EventPool().Release(row);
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
