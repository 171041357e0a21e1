// The multi-area track search: areas drawn on the track map, each with its
// own time range, and the vehicles of the tree that were inside every ticked
// area during its range, with their entry and exit. Areas after the first are
// searched only among the vehicles the area before found.
#pragma once

#include <list>
#include <memory>
#include <vector>

#include "CxTextButton.h"
#include "DlgPopupBase.h"
#include "XGroupBox.h"
#include "XListCtrl.h"

class CDevTrackInFenceSearch;
class CDlgDevTree;
class CDlgPaneMap;
struct _tagMyMapInfo;
struct _tagSearchArea;

class CDlgDevSearchFenceMulti : public CDlgPopupBase {
 public:
  enum { IDD = 461 };
  enum { IDC_RESULT_LIST = 1104, IDC_AREA_LIST = 1105, IDC_TREE_BOX = 1250 };
  enum { ID_EDIT_AREA = 33284, ID_DELETE_AREA = 33286, ID_CLEAR_AREAS = 33287, ID_REPLAY_TRACK = 33264 };
  static constexpr int kFirstAreaId = 30000;

  explicit CDlgDevSearchFenceMulti(CWnd* pParent = nullptr);
  ~CDlgDevSearchFenceMulti() override;

  // Copies the drawn object and asks for its name and time range.
  void AddArea(const _tagMyMapInfo& drawn);
  BOOL IsSearching() const;
  void OnSearchButton();
  void StartSearch();
  void StopSearch();

  // The row the next edit, delete or replay command works on.
  void SetAreaRow(int row) { m_nAreaRow = row; }
  void SetResultRow(int row) { m_nResultRow = row; }
  void EditAreaTime();
  void DeleteArea();
  void ClearAreas();
  void ReplayTrack();

  CXListCtrl& GetAreaList() { return m_lstArea; }
  CXListCtrl& GetResultList() { return m_lstResult; }
  CDlgDevTree* GetDevTree() const { return m_pDevTree.get(); }

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  int OnCreatePopup(LPCREATESTRUCT lpCreateStruct) override;
  void OnSizeClient(UINT nType, int cx, int cy) override;
  void OnOK() override { OnSearchButton(); }
  // Runs the area editor; IDOK when the area was confirmed.
  virtual INT_PTR RunFenceTime(_tagSearchArea& area);
  // The map the areas are shown on (the main window's).
  virtual CDlgPaneMap* GetAreaMap() const;
  virtual CDevTrackInFenceSearch* MakeQuery();

  afx_msg void OnDestroy();
  afx_msg LRESULT OnTrackFenceMsg(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnTrackFenceData(WPARAM wParam, LPARAM lParam);
  afx_msg void OnAreaClick(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnAreaDblClick(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnAreaRClick(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnResultRClick(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnEditArea() { EditAreaTime(); }
  afx_msg void OnDeleteArea() { DeleteArea(); }
  afx_msg void OnClearAreas() { ClearAreas(); }
  afx_msg void OnReplayTrack() { ReplayTrack(); }
  DECLARE_MESSAGE_MAP()

 private:
  void InitLists();
  void PlaceDevTree();
  _tagSearchArea* AreaOfRow(int row) const;
  void WriteAreaRow(int row, const _tagSearchArea& area);
  bool QueryArea(std::list<int> vehicles);
  void SearchNextArea();
  void FinishSearch();
  void NumberResults();
  void SetSearching(bool searching);
  void ShowAreaMenu(CPoint screen);

  std::unique_ptr<CDlgDevTree> m_pDevTree;
  std::unique_ptr<CDevTrackInFenceSearch> m_pQuery;
  CXListCtrl m_lstArea;
  CXListCtrl m_lstResult;
  CCxTextButton m_btnSearch;
  CXGroupBox m_grpTree;
  int m_nAreaRow = -1;
  int m_nResultRow = -1;
  std::vector<int> m_vecSearchAreas;
  size_t m_nAreaIndex = 0;
  std::list<int> m_lstFound;
  int m_nNextAreaId = kFirstAreaId;
};
