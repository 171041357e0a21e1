// The main window's intake of what the server pushes: alarms from any thread,
// device-information changes on the UI thread, and the windows and login
// fields that the session writes. One main window per process.
#pragma once

#include <windows.h>
#include <atlstr.h>

#include <atomic>

#include "GpsRecords.h"

class CTrakonDlg {
 public:
  CTrakonDlg();
  virtual ~CTrakonDlg();
  CTrakonDlg(const CTrakonDlg&) = delete;
  CTrakonDlg& operator=(const CTrakonDlg&) = delete;

  // The main window, or null before it is made and after it is gone.
  static CTrakonDlg* GetMainDlg();

  // Any thread: copies the record and queues its handling on the UI thread.
  // The caller may reuse its record at once.
  void AddAlarm(const _GPSVehicleAlarm* alarm);
  // UI thread: merges the change into the vehicle with that IDNO.
  void OnVehicleInfoChanged(const _GPSVehicleInfoChange* change);

  void SetLoginServer(const CString& server, int port);
  CString GetLoginServer() const { return m_strLoginServer; }
  int GetLoginPort() const { return m_nLoginPort; }

  // The alarm handling window, target of alarm-confirm records.
  void SetAlarmDealWnd(HWND wnd) { m_hAlarmDealWnd.store(wnd); }
  HWND GetAlarmDealWnd() const { return m_hAlarmDealWnd.load(); }

 protected:
  // UI thread: one alarm taken in. The alarm windows hook in here.
  virtual void DoAlarm(const _GPSVehicleAlarm& alarm) {}

 private:
  class AlarmTask;

  CString m_strLoginServer;
  int m_nLoginPort = 0;
  std::atomic<HWND> m_hAlarmDealWnd{nullptr};
};
