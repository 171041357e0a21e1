// CDlgPopupContain: a pop-up that hosts another dialog as its child, sized so
// the hosted dialog sits just below the title bar. The hosted dialog is made
// by the maker registered for the container's content kind.
#pragma once

#include <functional>

#include "DlgPopupBase.h"

class CDlgPopupContain : public CDlgPopupBase {
  DECLARE_DYNAMIC(CDlgPopupContain)
 public:
  enum { IDD = 454 };
  // The alarm-shield settings, the one content the client hosts.
  enum { CONTENT_ALARM_SHIELD = 254 };
  // Ends the modal container with cancel (the hosted dialog posts it when cancelled).
  enum { WM_CONTAIN_CANCEL = 13312 };
  // Makes the hosted dialog, created as a child of the container.
  using ContentMaker = std::function<CDialog*(CWnd* pContainer)>;

  explicit CDlgPopupContain(CWnd* pParent = nullptr);
  ~CDlgPopupContain() override;

  static void RegisterContent(int kind, ContentMaker maker);
  void SetContentKind(int kind) { m_nKind = kind; }
  CDialog* GetContent() const { return m_pContent; }

 protected:
  int OnCreatePopup(LPCREATESTRUCT lpCreateStruct) override;
  void OnSizeClient(UINT nType, int cx, int cy) override;
  void PostNcDestroy() override;
  afx_msg LRESULT OnContainCancel(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  void FitToContent();

  CDialog* m_pContent = nullptr;
  int m_nKind = 0;
};
