// CDlgPaneMyMapInfo: the navigation area's pane of the user's own map
// objects: points, lines and areas in three tabs, a check box per row that
// shows the object on the maps, and the object's delete and edit.
#pragma once

#include <afxcmn.h>

#include "CxButton.h"
#include "DlgPaneNav.h"
#include "DlgSkinPane.h"

struct _tagMyMapInfo;
class CDlgPaneMap;

#define WM_MYMAP_DELETE_REPLY (WM_USER + 1111)

class CDlgPaneMyMapInfo : public CDlgSkinPane, public INavPane {
 public:
  enum { IDD = 257 };
  enum { IDC_AREA_LIST = 1257, IDC_LINE_LIST = 1258, IDC_POINT_LIST = 1259 };
  enum { IDC_TAB_AREAS = 1004, IDC_TAB_LINES = 1005, IDC_TAB_POINTS = 1006 };
  enum { KIND_POINTS = 1, KIND_AREAS = 3, KIND_LINES = 9 };
  enum { TIMER_WAIT_MAP = 1, TIMER_GUARD = 2 };
  enum { ID_DELETE = 32957, ID_MODIFY = 32955, RIGHT_DELETE = 6144 };
  static constexpr int kListTop = 31;

  explicit CDlgPaneMyMapInfo(CWnd* pParent = nullptr);
  ~CDlgPaneMyMapInfo() override;
  // The pane while it has a window.
  static CDlgPaneMyMapInfo* GetInstance();
  // The pane made hidden in the navigation pane `parent`.
  static INavPane* CreateInNav(CWnd* parent);
  CWnd* GetNavWnd() override { return this; }
  void OnNavShown() override { ShowCheckedObjects(); }

  void LoadLists();
  void ShowCheckedObjects();
  void AddAreaOrPoint(const _tagMyMapInfo& object);
  void AddLine(const _tagMyMapInfo& object);
  void UpdateObject(const _tagMyMapInfo& object);
  // A confirmed edit of a line: its row's texts and check box.
  void UpdateLineRow(const _tagMyMapInfo& object);
  void SelectTab(int kind);
  int GetKind() const { return m_nKind; }
  CListCtrl& GetList(int kind);
  BOOL AreCheckStatesApplied() const { return m_bChecksApplied; }
  void DeleteSelected();
  void ModifySelected();
  // The menu of a right click on the list of the current tab (null: no selected row).
  BOOL BuildContextMenu(CMenu& menu);

  static void DeleteReplyCB(void* message, void* user);

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void DrawBk(CDC* pDC) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
  // The marker dialog on a copy of the object; IDOK when it was saved.
  virtual INT_PTR RunMarkerDialog(const _tagMyMapInfo& object, int kind);
  virtual int ShowTip(const CString& text);

  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg void OnDestroy();
  afx_msg void OnTabPoints();
  afx_msg void OnTabLines();
  afx_msg void OnTabAreas();
  afx_msg void OnContextMenu(CWnd* pWnd, CPoint point);
  afx_msg void OnDeleteCommand();
  afx_msg void OnModifyCommand();
  afx_msg LRESULT OnDeleteReply(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  void SetupList(CListCtrl& list);
  void FillList(int kind);
  void AppendRow(CListCtrl& list, const _tagMyMapInfo& object, BOOL checked);
  void SetRowTexts(CListCtrl& list, int row, const _tagMyMapInfo& object);
  void ApplyCheckStates(int kind);
  void UpdateHeaderCheck(CListCtrl& list);
  void OnItemCheckChanged(int kind, int row, BOOL checked);
  void SelectOnMap(int kind, int id);
  void BeginWait();
  void EndWait();
  int KindOfList(UINT_PTR id) const;
  static BOOL IsMainMapLoaded();

  CListCtrl m_lstPoints;
  CListCtrl m_lstLines;
  CListCtrl m_lstAreas;
  CCxButton m_btnPoints;
  CCxButton m_btnLines;
  CCxButton m_btnAreas;
  int m_nKind = KIND_POINTS;
  BOOL m_bChecksApplied = FALSE;
  BOOL m_bFilling = FALSE;
  // While the remembered check states are put on the rows, the objects are
  // shown without selecting each in turn (which would leave the map on the last).
  BOOL m_bApplyingChecks = FALSE;
  void* m_hDeleteRequest = nullptr;
  int m_nDeleteId = 0;
};

// The main map pane when the map manager has one.
CDlgPaneMap* FindMainMapPane();
