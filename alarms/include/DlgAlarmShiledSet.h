// The alarm shield page: a check tree of the alarm types the user may
// suppress, grouped by kind. OK sends the marked types to the server and,
// once it accepts, keeps them locally and in the shield registry.
#pragma once

#include <afxcmn.h>

#include <memory>
#include <vector>

#include "CxTextButton.h"
#include "MutiTreeCtrl.h"

// Messages of the page.
enum : UINT {
  WM_SHIELD_PAGE_DONE = 13312,     // to the parent: the page was cancelled or the server answered
  WM_SHIELD_SETS_CHANGED = 13328,  // from the main window: the shield sets changed
  WM_SHIELD_SET_REPLY = 9473,      // private: wParam the wirox message of the reply
};

class CDlgAlarmShiledSet : public CDialog {
 public:
  enum { IDD = 254 };
  enum { IDC_TREE = 1221 };

  explicit CDlgAlarmShiledSet(CWnd* pParent = nullptr);
  ~CDlgAlarmShiledSet() override;

  // Makes the page the content that the pop-up container hosts for the
  // alarm-shield kind.
  static void RegisterContainerContent();

  // The types of the marked items in tree order, as they are sent.
  std::vector<int> GetMarkedTypes();
  bool IsRequestPending() const { return m_pRequest != nullptr; }
  CMutiTreeCtrl& GetTree() { return m_Tree; }

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  virtual int ShowTip(const CString& text);
  afx_msg void OnDestroy();
  afx_msg void OnPaint();
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg LRESULT OnShieldReply(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnShieldSetsChanged(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  struct ShieldItem {
    HTREEITEM item;
    int type1;
    int type2;
  };

  static void OnShieldReplyCB(void* message, void* user);
  void BuildTree();
  HTREEITEM AddGroup(int textId);
  void AddItem(HTREEITEM group, int textId, int type1, int type2);
  void CheckShieldedItems();
  bool IsMarked(HTREEITEM item);
  void NotifyParent();
  void ReleaseRequest();
  void SetOkIdle();

  CMutiTreeCtrl m_Tree;
  CImageList m_Images;
  CImageList m_StateImages;
  CCxTextButton m_btnOK;
  CCxTextButton m_btnCancel;
  std::vector<ShieldItem> m_vecItems;
  void* m_pRequest = nullptr;
  std::vector<int> m_vecSent;
  CString m_strSent;
};
