// The dispatch command window: a text with a target position to the main
// devices of the ticked vehicles, with each vehicle's answer in its row.
#pragma once

#include <list>
#include <map>
#include <string>
#include <vector>

#include "CxTextButton.h"
#include "DispatchCommand.h"
#include "DlgDevDropBase.h"
#include "XListCtrl.h"

class CDlgSendCMD : public CDlgDevDropBase {
 public:
  enum { IDD = 311 };
  enum { IDC_TEXT = 1000, IDC_RECORD = 1001, IDC_VEHICLES = 1104, IDC_RECORD_LABEL = 1106, IDC_TEXT_LABEL = 1105 };
  enum { COL_NAME = 0, COL_STATUS = 1, COL_KEY = 2, COL_STATUS_CODE = 3 };
  enum { kTextLimit = 255 };
  explicit CDlgSendCMD(CWnd* pParent = nullptr);
  ~CDlgSendCMD() override;

  void SetPosition(const int* longitude, const int* latitude);
  int32_t GetLongitude() const { return m_nLongitude; }
  int32_t GetLatitude() const { return m_nLatitude; }
  void SetCommandId(const char* id);
  void SetUseCommandId(int flag) { m_nUseCmdId = flag; }
  void SetDevList(const std::list<VehiNameItem>& vehicles);
  void AddDevices(int kind, int id) override;

  CXListCtrl& GetList() { return m_lstVehicle; }
  // The command a send made for each row key, in the order sent.
  const std::map<std::string, int>& GetCommandMap() const { return m_mapCmd; }
  const DispatchCommand& GetLastCommand() const { return m_lastCommand; }


 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;

  afx_msg void OnDestroy();
  afx_msg LRESULT OnSendResult(WPARAM wParam, LPARAM lParam);
  afx_msg void OnClickList(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnRClickList(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnDeleteSelected();
  afx_msg void OnDeleteAll();
  DECLARE_MESSAGE_MAP()

 private:
  static void OnMCMsgCB(void* message, void* user);
  void AddVehicle(int devId);
  void EnableSending(BOOL enable);
  void ReleaseRequests();

  // One request per command of the last send: releasing a request drops its
  // answer, so every vehicle's request is kept until the next send.
  std::vector<void*> m_vecRequests;
  int32_t m_nLongitude = 0;
  int32_t m_nLatitude = 0;
  char m_szCmdId[40] = {};
  int m_nUseCmdId = 0;
  std::map<std::string, int> m_mapCmd;
  DispatchCommand m_lastCommand = {};
  CImageList m_imgList;
  CEdit m_edtText;
  CEdit m_edtRecord;
  CXListCtrl m_lstVehicle;
  CCxTextButton m_btnOK;
  CCxTextButton m_btnCancel;
};
