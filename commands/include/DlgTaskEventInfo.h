// The window that answers one task event of a device: the answer goes to the
// device as port data; once the device takes it, the event is reported to
// the server over the user-transparent channel, and the server's confirmation
// closes the window.
#pragma once

#include <cstdint>

#include "CxTextButton.h"
#include "DlgPopupBase.h"

#pragma pack(push, 1)
// The event as the device reported it; the window reads three words of it.
struct TaskEventRecord {
  uint8_t ucData[1080];

  uint32_t GetWord(size_t offset) const;
  void SetWord(size_t offset, uint32_t value);
};

// What the server is told: the tag "@PUXA05" and the event, its words 820
// and 824 set to 2 and 1.
struct TaskEventReport {
  char szTag[10];
  TaskEventRecord Record;
};
#pragma pack(pop)
static_assert(sizeof(TaskEventRecord) == 1080);
static_assert(sizeof(TaskEventReport) == 1090);

#define WM_TASK_EVENT_PORT_REPLY 1025
#define WM_TASK_EVENT_SERVER_REPLY 1026
// Posted to the parent when the server confirmed the report: wParam the
// event's word 0, lParam -1.
#define WM_TASK_EVENT_DONE 1282

class CDlgTaskEventInfo : public CDlgPopupBase {
 public:
  enum { IDD = 499 };
  enum { IDC_ACCEPT = 1563, IDC_REJECT = 1562, IDC_REMARK = 1557 };
  enum { IDC_TEXT_1005 = 1005, IDC_TEXT_1004 = 1004, IDC_TEXT_1000 = 1000, IDC_TEXT_1007 = 1007, IDC_TEXT_1006 = 1006 };
  enum { kPortKind = 2, kMaxRemark = 256, kMaxAnswerBytes = 256 };
  enum { kWordReported = 820, kWordConfirmed = 824 };
  explicit CDlgTaskEventInfo(CWnd* pParent = nullptr);
  ~CDlgTaskEventInfo() override;

  void SetDevIdno(const char* idno);
  void SetEventRecord(const TaskEventRecord& record) { m_record = record; }
  // The texts of controls 1005, 1004, 1000, 1007 and 1006.
  void SetTexts(const CString& text1005, const CString& text1004, const CString& text1000, const CString& text1007,
                const CString& text1006);
  void SetRemark(const CString& remark) { m_strRemark = remark.Left(kMaxRemark); }
  const TaskEventRecord& GetEventRecord() const { return m_record; }
  void* GetChannel() const { return m_hChannel; }
  // The report the server is sent for the window's event.
  TaskEventReport BuildReport() const;
  // Answers with "0," or "1," and the remark.
  void Answer(const char* prefix);

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;

  afx_msg void OnAccept();
  afx_msg void OnReject();
  afx_msg void OnDestroy();
  afx_msg LRESULT OnPortReply(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnServerReply(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  static void OnPortReplyCB(void* message, void* user);
  static void OnChannelCB(int type, const char* data, int length, void* user);
  void ReleaseRequest();
  void ReportEvent();

  CCxTextButton m_btnAccept;
  CCxTextButton m_btnReject;
  CString m_strText1005;
  CString m_strText1004;
  CString m_strText1000;
  CString m_strText1007;
  CString m_strRemark;
  char m_szDevIdno[64] = {};
  CString m_strText1006;
  TaskEventRecord m_record{};
  void* m_hChannel = nullptr;
  void* m_hRequest = nullptr;
  HWND m_hNotify = nullptr;
};
