// The emergency-resource search: within a range around a map position it
// lists the user's map points that hold fire extinguishers, with their total,
// and offers the dispatch command for the militia rows. The map pane manager
// creates it once as a hidden child, writes the picked position into it and
// starts a search.
#pragma once

#include "CxTextButton.h"
#include "DlgSkinPane.h"
#include "XListCtrl.h"

class CFence;

class CDlgResSearch : public CDlgSkinPane {
 public:
  enum { IDD = 309 };
  enum {
    IDC_MILITIA_COUNT = 1000,
    IDC_RANGE = 1001,
    IDC_EXTINGUISHER_COUNT = 1002,
    IDC_LONGITUDE = 1003,
    IDC_SEARCH = 1004,
    IDC_SEND_SMS = 1005,
    IDC_SEND_DISPATCH = 1006,
    IDC_ALARM_PICTURE = 1014,
    IDC_SHOW_MILITIA = 1089,
    IDC_SHOW_EXTINGUISHERS = 1090,
    IDC_MILITIA_LIST = 1104,
    IDC_EXTINGUISHER_LIST = 1105,
    IDC_LATITUDE = 1385,
  };
  // The list top below the search fields, in pixels from the client top.
  enum { LIST_TOP = 250 };

  explicit CDlgResSearch(CWnd* pParent = nullptr);
  ~CDlgResSearch() override;

  // Degrees as decimal texts; the edits show them at once.
  void SetPosition(const CString& longitude, const CString& latitude);
  void Search();

  CString m_strLongitude;
  CString m_strLatitude;
  CString m_strRange;
  CString m_strMilitiaCount;
  CString m_strExtinguisherCount;

  CXListCtrl& GetMilitiaList() { return m_lstMilitia; }
  CXListCtrl& GetExtinguisherList() { return m_lstExtinguisher; }
  BOOL IsMilitiaShown() const { return m_btnMilitia.IsLatched(); }

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void DrawBk(CDC* pDC) override;

  afx_msg void OnDestroy();
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnListClick(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnShowAlarmPicture();
  afx_msg void OnSendDispatch();
  afx_msg void OnSendSms();
  afx_msg void OnShowMilitia();
  afx_msg void OnShowExtinguishers();
  DECLARE_MESSAGE_MAP()

 private:
  void LoadTexts();
  void InitLists();
  void InitButtons();
  void EnableSearchControls(BOOL enable);
  void SearchMilitia();
  void SearchExtinguishers(CFence* fence);
  void ShowList(BOOL militia);

  CBrush m_brLabel;
  CXListCtrl m_lstMilitia;
  CXListCtrl m_lstExtinguisher;
  CCxButton m_btnMilitia;
  CCxButton m_btnExtinguishers;
  CCxTextButton m_btnSearch;
  CCxTextButton m_btnSendSms;
  CCxTextButton m_btnSendDispatch;
  CCxTextButton m_btnAlarmPicture;
};
