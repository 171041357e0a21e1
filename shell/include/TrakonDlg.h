// The main window: a dialog run modally by the application once the login
// thread has started; its modal loop is the program's main loop. It owns the
// panes, binds the main-thread task pool, waits for the login thread, opens
// the status channels, takes in the outside libraries' callbacks as posted
// messages and releases everything in a fixed order when it is destroyed.
// Alarms may come in from any thread; the rest runs on the UI thread.
#pragma once

#include <afxwin.h>
#include <atlstr.h>

#include <atomic>
#include <cstdint>
#include <vector>

#include "GpsRecords.h"
#include "SnapshotQueue.h"

class CDlgBottom;
class CDlgMain;
class CDlgPaneEvent;
class CDlgPaneNav;
class CDlgRealBottom;
class CDlgTopTag;

constexpr UINT WM_LOGIN_MSG_MAIN = 5120;
constexpr UINT WM_MC_MSG = 1286;
constexpr UINT WM_SNAPSHOT_DONE = 2025;
constexpr UINT WM_SNAPSHOT_MULTIPLE_RESULT = 2026;
constexpr UINT WM_TOGGLE_EVENT_PANE_CMD = 32941;

enum MainTimer : UINT_PTR {
  TIMER_UPGRADE = 4096,
  TIMER_SNAPSHOT_QUEUE = 4097,
  TIMER_OPEN_VIDEO = 4098,
  TIMER_MAP_CHECK = 4099,
  TIMER_MAP_TIMEOUT = 4100,
};

class CTrakonDlg : public CDialog {
 public:
  enum { IDD = 102 };

  CTrakonDlg();
  ~CTrakonDlg() override;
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

  CDlgMain* GetDlgMain() const { return m_pDlgMain; }
  CDlgPaneEvent* GetPaneEvent() const;
  CDlgPaneNav* GetPaneNav() const;
  CDlgTopTag* GetTopTag() const { return m_pTopTag; }
  CDlgBottom* GetBottom() const { return m_pBottom; }
  // The page table: the window of each main tab and the report pane of each
  // client page plug-in; null outside the tables or where nothing is made.
  enum { kMainPageSlots = 20, kPluginPageSlots = 10 };
  CWnd* GetMainPage(int tab) const;
  CWnd* GetPluginPage(int index) const;
  void SetMainPage(int tab, CWnd* page);
  void SetPluginPage(int index, CWnd* page);
  int IsReady() const { return m_bReady; }
  CStringA GetSession() const { return m_strSession; }

  void ToggleMaximize();
  void StartStatusChannels();
  void StopStatusChannels();
  // Writes the connected or disconnected system event; connected stores the
  // session key of the library.
  void AddSessionEvent(BOOL connected);
  // Remembers that a settings page needs a restart; 7 when `needed` is 0,
  // else the answer of the OK/Cancel question.
  int AskRestart(int needed, int bit);
  DWORD GetRestartMask() const { return m_dwRestartMask; }

  // Library threads: copy what came and post it to the window in `user`.
  static void CALLBACK LoginMsgCallback(int code, const char* data, int length, void* user);
  static void MCMsgCallback(void* message, void* user);

  // The main window's own hit test: 20-pixel bands on both sides of each
  // edge of `client` (screen coordinates) size the window; 0 elsewhere.
  static LRESULT HitTestBorder(const CRect& client, CPoint point);

 protected:
  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* msg) override;
  void OnOK() override {}
  // UI thread: one alarm taken in. The alarm windows hook in here.
  virtual void DoAlarm(const _GPSVehicleAlarm& alarm) {}
  // Starts a remote snapshot of a device channel; the result comes back as
  // WM_SNAPSHOT_DONE.
  virtual void StartDevSnapshot(int devId, int channel);

  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnDestroy();
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg LRESULT OnNcHitTest(CPoint point);
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg void OnClose();
  afx_msg LRESULT OnHotKeyMsg(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnLoginMsg(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnMCMsg(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnSnapshotDone(WPARAM wParam, LPARAM lParam);
  afx_msg void OnToggleEventPane();
  DECLARE_MESSAGE_MAP()

 private:
  class AlarmTask;

  void InitLayout();
  void CreatePanes();
  void SetupAfterLogin();
  void LayoutTopBar();
  void LayoutSideBar();
  void Layout();
  void OnSnapshotTimer();
  void EndMapWait();
  void AddEventRow(int type, int alarm, const CString& text);
  void OnServerStatus(const std::vector<uint8_t>& report);
  void OnSessionEnded(int code);
  template <class T>
  void DestroyPane(T* pane);

  CString m_strLoginServer;
  int m_nLoginPort = 0;
  std::atomic<HWND> m_hAlarmDealWnd{nullptr};

  CStringA m_strSession;
  CRect m_rcClient;
  CRect m_rcSavedWindow;
  int m_bReady = 0;
  int m_nStatusRoute = -1;
  DWORD m_dwRestartMask = 0;
  CSnapshotTurn m_SnapshotTurn;

  CDlgMain* m_pDlgMain = nullptr;
  CDlgTopTag* m_pTopTag = nullptr;
  CDlgTopTag* m_pSideBar = nullptr;
  CDlgBottom* m_pBottom = nullptr;
  CDlgRealBottom* m_pRealBottom = nullptr;
  CWnd* m_pPages[kMainPageSlots] = {};
  CWnd* m_pPluginPages[kPluginPageSlots] = {};
};
