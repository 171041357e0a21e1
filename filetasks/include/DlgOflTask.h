// The offline task of one device: the upgrade module the platform hands the
// device when it next reaches the platform. The task is read, set to a file
// chosen among the server's offline files, copied to other devices or
// deleted.
#pragma once

#include <list>
#include <memory>
#include <vector>

#include "CxTextButton.h"
#include "DlgPopupBase.h"
#include "OflFileRecords.h"

enum : UINT { WM_OFL_TASK_REPLY = 7424, WM_OFL_TASK_REPORT = 7425 };

class CDlgOflTask : public CDlgPopupBase {
 public:
  enum {
    IDD = 413, IDC_FILE_NAME = 1000, IDC_VERSION_NAME = 1001, IDC_VERSION_NUMBER = 1002, IDC_CREATED = 1004,
    IDC_MODULE = 1597, IDC_COPY = 1014, IDC_SET = 3, IDC_DELETE = 1089, IDC_CHOOSE = 1090, IDC_READ = 1543,
    IDC_HIDDEN_CANCEL = 1554
  };
  enum { kIdnoSlot = 32 };

  explicit CDlgOflTask(CWnd* pParent = nullptr);
  ~CDlgOflTask() override;

  void OnQuery();
  void OnChooseFile();
  // The file chosen in the offline-file window becomes the task's.
  void TakeFile(const OflFileRecord& file);
  void OnSet();
  void OnCopy();
  // Copies the task to the main devices of the vehicles `vehicleIds`.
  void CopyTo(const std::list<int>& vehicleIds);
  void OnDelete();

  char m_szDevIdno[128] = {};
  const DevOflTaskInfo& GetTask() const { return m_Task; }
  bool IsRequestOpen() const { return m_hRequest != nullptr; }
  bool IsQueryOpen() const { return m_hQuery != nullptr; }
  CString GetStatus() const { return m_strStatus; }

 protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  afx_msg void OnDestroy();
  afx_msg LRESULT OnReply(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnReport(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  static void TaskCB(int code, const void* record, void* user);
  static void ReplyCB(int code, intptr_t parameter, void* user);
  void CloseQuery();
  void ReleaseRequest();
  void EnableButtons(BOOL enable);
  void ShowTask();
  void SetStatus(int textId);
  void ShowTip(int textId);

  CString m_strTitleBase;
  CString m_strStatus;
  DevOflTaskInfo m_Task{};
  void* m_hQuery = nullptr;
  void* m_hRequest = nullptr;
  bool m_bLoaded = false;
  bool m_bTaskPresent = false;
  bool m_bDeletePending = false;
  bool m_bSetPending = false;
  SYSTEMTIME m_SetTime = {};
  std::vector<char> m_Idnos;
  CComboBox m_cbModule;
  std::vector<std::unique_ptr<CCxTextButton>> m_Buttons;
};
