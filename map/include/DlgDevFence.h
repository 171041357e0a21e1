// The device fence window: the fence rules kept on the server for the user's
// vehicles, with refresh, add, edit and delete.
#pragma once

#include <vector>

#include "CxTextButton.h"
#include "DevFenceRecord.h"
#include "DlgPopupBase.h"
#include "XListCtrl.h"

#define WM_DEVFENCE_LOAD_FAILED (WM_USER + 1)
#define WM_DEVFENCE_LOAD_DONE (WM_USER + 2)
#define WM_DEVFENCE_CMD_RESULT (WM_USER + 3)

class CDlgDevFence : public CDlgPopupBase {
 public:
  enum { IDD = 375 };
  enum { IDC_LIST = 1480, IDC_STATUS = 1252, IDC_HINT = 1253, IDC_REFRESH = 1089 };
  enum { ID_FENCE_REFRESH = 33015, ID_FENCE_ADD = 33021, ID_FENCE_EDIT = 33020, ID_FENCE_DELETE = 33019 };

  explicit CDlgDevFence(CWnd* pParent = nullptr);
  ~CDlgDevFence() override;

  void Reload();
  void AddFence();
  void EditSelected();
  void DeleteSelected();
  // The menu items the context menu shows now, in order.
  std::vector<UINT> ContextCommands() const;
  CXListCtrl& GetList() { return m_lstFence; }
  const std::vector<DevFenceRecord>& GetRecords() const { return m_vecRecords; }

  static void OnFenceData(int type, const void* data, void* user);
  static void OnCommandResult(int code, intptr_t parameter, void* user);

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
  // Runs the editor on `record`; IDOK once the server took it.
  virtual INT_PTR RunFenceInfo(DevFenceRecord& record);
  virtual int ShowTip(const CString& text);

  afx_msg void OnDestroy();
  afx_msg LRESULT OnLoadFailed(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnLoadDone(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnDeleteResult(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  void InitList();
  void CloseDownload();
  void ReleaseDelete();
  void AppendRow(int index, const DevFenceRecord& record);
  int SelectedIndex() const;
  void ShowContextMenu();

  CXListCtrl m_lstFence;
  CCxTextButton m_btnRefresh;
  void* m_hDownload = nullptr;
  void* m_hDelete = nullptr;
  std::vector<DevFenceRecord> m_vecRecords;
};

// The texts of a fence alarm type and of an arming period bound.
CString FenceAlarmTypeText(int type);
CString SecondsToHms(int seconds);
