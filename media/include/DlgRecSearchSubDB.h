// The JT/T 1078 search options of the search conditions: the alarm types to
// search for, the resource, stream and storage types, and the playback mode
// and speed. Modeless; OK stores what changed and tells the owner.
#pragma once

#include <afxcmn.h>

#include <cstdint>

#include "CxTextButton.h"
#include "DlgPopupBase.h"

struct RecSearchOptions1078;
struct PlaybackOptions1078;

class CDlgRecSearchSubDB : public CDlgPopupBase {
 public:
  enum { IDD = 483 };
  enum { IDC_ALARMS = 1625, IDC_SELECT_ALL = 1587, IDC_CONFIRM = 1199, IDC_MODE = 1680, IDC_SPEED = 1682 };

  explicit CDlgRecSearchSubDB(CWnd* pParent = nullptr);

  void SetOptions(RecSearchOptions1078* search, PlaybackOptions1078* playback, CWnd* owner);
  CListCtrl& GetAlarmList() { return m_lstAlarms; }

 protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnOK() override {}
  void OnCancel() override { ShowWindow(SW_HIDE); }
  afx_msg void OnAlarmItemChanged(NMHDR* pNMHDR, LRESULT* pResult);
  DECLARE_MESSAGE_MAP()

 private:
  void FillAlarmTypes();
  void OnConfirm();
  void OnSelectAll();
  int RadioIndex(const UINT* ids, int count) const;

  CListCtrl m_lstAlarms;
  int m_nResourceType;
  int m_nStreamType;
  int m_nStorageType;
  BOOL m_bChanged;
  RecSearchOptions1078* m_pSearchOptions;
  PlaybackOptions1078* m_pPlayOptions;
  CWnd* m_pOwner;
  CComboBox m_cbMode;
  CComboBox m_cbSpeed;
  CCxTextButton m_btnOK;
};
