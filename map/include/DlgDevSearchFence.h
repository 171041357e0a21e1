// The track-in-fence search window: the operator ticks vehicles and picks a
// period; the server answers when each vehicle entered and left the area the
// main window or the map handed over, one row per passage. Made once, hidden
// when closed, reused for later areas.
#pragma once

#include <list>
#include <memory>

#include "CxTextButton.h"
#include "DlgPopupBase.h"
#include "MyMapInfo.h"
#include "XGroupBox.h"
#include "XListCtrl.h"

// Sent by whoever hands over a new area: the window clears its results.
#define WM_SEARCH_FENCE_AREA 4105

class CDateTimeCtrl;
class CDevTrackInFenceSearch;
class CDlgDevTree;

class CDlgDevSearchFence : public CDlgPopupBase {
 public:
  enum { IDD = 370 };
  enum {
    IDC_RESULT_LIST = 1104,
    IDC_TREE_BOX = 1250,
    IDC_END_TIME = 1324,
    IDC_START_TIME = 1325,
    IDC_START_DATE = 1326,
    IDC_END_DATE = 1327,
  };

  explicit CDlgDevSearchFence(CWnd* pParent = nullptr);
  ~CDlgDevSearchFence() override;

  BOOL IsSearching() const;
  // A deep copy of the area's record and points.
  void SetArea(const _tagMyMapInfo& area);
  const _tagMyMapInfo& GetArea() const { return m_Area; }
  // The OK button: starts a search, or ends the running one.
  void OnSearch();

  CXListCtrl& GetResultList() { return m_lstResult; }
  CDlgDevTree* GetDevTree() const { return m_pDevTree.get(); }

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  int OnCreatePopup(LPCREATESTRUCT lpCreateStruct) override;
  void OnSizeClient(UINT nType, int cx, int cy) override;
  void OnOK() override { OnSearch(); }

  afx_msg void OnClose();
  afx_msg void OnDestroy();
  afx_msg LRESULT OnAreaChanged(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnSearchMsg(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnSearchData(WPARAM wParam, LPARAM lParam);
  afx_msg void OnListClick(NMHDR* pNMHDR, LRESULT* pResult);
  DECLARE_MESSAGE_MAP()

 private:
  void BeginSearch();
  void EndSearch();
  void InitCaptions();
  void InitResultList();
  void PlaceDevTree();
  bool ReadPeriod(SYSTEMTIME& begin, SYSTEMTIME& end);
  void HideWaiting();

  std::unique_ptr<CDlgDevTree> m_pDevTree;
  _tagMyMapInfo m_Area{};
  CXListCtrl m_lstResult;
  CCxTextButton m_btnOK;
  CXGroupBox m_grpTree;
  std::unique_ptr<CDevTrackInFenceSearch> m_pSearch;
  int m_bDriverColumns = 0;
};
