// The text window: a free or preset text (TTS) to the devices of its list, or,
// as a second instance, transparent serial-port data to one device, with a
// time-stamped record of what was sent and of refused replies.
#pragma once

#include <afxcmn.h>

#include <memory>

#include "CmdWindowHelpers.h"
#include "CxTextButton.h"
#include "DlgDevDropBase.h"

class CSendMsg;

#define WM_SEND_ENTER 1025

class CDlgCmdSend : public CDlgDevDropBase {
 public:
  enum { IDD = 180 };
  enum {
    IDC_SEND_TEXT = 1000,
    IDC_RECORD = 1001,
    IDC_PRESET = 1004,
    IDC_DEVICES = 1104,
    IDC_RECORD_LABEL = 1106,
    IDC_SEND_LABEL = 1105
  };
  enum { MSG_TTS_TEXT = 1, MSG_TRANSPARENT_SERIAL = 4096 };
  enum { ID_DELETE_SELECTED = 32951, ID_DELETE_ALL = 32952, ID_PRESET_FIRST = 33211, ID_PRESET_SETTINGS = 33231 };
  enum { kShortTextLimit = 255, kLongTextLimit = 1024, kEnterGapMs = 500 };
  // How long the port-data window waits locked for the device's answer.
  enum { TIMER_PORT_REPLY = 1, kPortReplyTimeoutMs = 20000 };

  explicit CDlgCmdSend(CWnd* pParent = nullptr);
  ~CDlgCmdSend() override;

  void SetMsgType(int type);
  int GetMsgType() const { return m_nMsgType; }
  int GetTextLimit() const { return m_nTextLimit; }
  // Replaces the list by the devices of every vehicle (1), a group with its
  // sub-groups (2) or one device (3); any other kind empties it.
  void AddDevices(int kind, int id) override;
  void AddRecord(const CString& text);
  void ShowAlarmText(int devId, const CString& text);

  CListCtrl& GetDeviceList() { return m_lstDevice; }
  CSendMsg* GetSender() const { return m_pSender.get(); }


 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  void OnOK() override;
  void OnCancel() override;

  afx_msg void OnDestroy();
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg LRESULT OnSendResult(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnSendEnter(WPARAM wParam, LPARAM lParam);
  afx_msg void OnRClickDevices(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnPresetDropDown();
  afx_msg void OnDeleteSelected();
  afx_msg void OnDeleteAll();
  afx_msg void OnPresetCommand(UINT nID);
  DECLARE_MESSAGE_MAP()

 private:
  void AddDevice(int devId, BOOL treeCheck);
  void SendPortData(const CString& text);
  void EnableSending(BOOL enable);
  BOOL IsTickedInTree(int vehicleId);

  std::unique_ptr<CSendMsg> m_pSender;
  int m_nMsgType = 0;
  DWORD m_dwLastEnter = 0;
  int m_nTextLimit = kShortTextLimit;
  CImageList m_imgList;
  CEdit m_edtSend;
  CEdit m_edtRecord;
  CListCtrl m_lstDevice;
  CCxTextButton m_btnOK;
  CCxTextButton m_btnCancel;
  CCxButton m_btnPreset;
};
