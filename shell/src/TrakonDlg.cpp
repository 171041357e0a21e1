#include "TrakonDlg.h"

#include <cstring>

#include "MyTask.h"
#include "VMgrVehicle.h"
#include "jobhive.h"

namespace {

std::atomic<CTrakonDlg*> g_pMainDlg{nullptr};

}  // namespace

// A pooled copy of one alarm, handled on the UI thread.
class CTrakonDlg::AlarmTask : public TMyTask<CTrakonDlg::AlarmTask, 10, 10000> {
 public:
  void Run() override {
    CTrakonDlg* dlg = g_pMainDlg.load();
    if (dlg != nullptr) dlg->DoAlarm(m_Alarm);
  }
  _GPSVehicleAlarm m_Alarm;
};

CTrakonDlg::CTrakonDlg() { g_pMainDlg.store(this); }

CTrakonDlg::~CTrakonDlg() {
  CTrakonDlg* self = this;
  g_pMainDlg.compare_exchange_strong(self, nullptr);
}

CTrakonDlg* CTrakonDlg::GetMainDlg() { return g_pMainDlg.load(); }

void CTrakonDlg::AddAlarm(const _GPSVehicleAlarm* alarm) {
  if (alarm == nullptr) return;
  AlarmTask* task = AlarmTask::Pool()->Get();
  if (task == nullptr) return;
  memcpy(&task->m_Alarm, alarm, sizeof(task->m_Alarm));
  if (JOBHIVE_AddMainThreadTask(task, 127) == 0) task->Release();
}

void CTrakonDlg::OnVehicleInfoChanged(const _GPSVehicleInfoChange* change) {
  if (change == nullptr) return;
  char idno[sizeof(change->szIDNO) + 1] = {};
  memcpy(idno, change->szIDNO, sizeof(change->szIDNO));
  CVehicleBase* vehicle = CVMgrVehicle::GetInstance()->FindByIdno(idno);
  if (vehicle != nullptr) vehicle->ApplyInfoChange(change);
}

void CTrakonDlg::SetLoginServer(const CString& server, int port) {
  m_strLoginServer = server;
  m_nLoginPort = port;
}
