// The system settings pop-up: the pages the user may change, one at a time
// beside a strip of tabs. A page that needs a restart has the main window
// remember it; the restart happens when the window closes.
#pragma once

#include "DlgPopupBase.h"

class CDlgHotkeySet;
class CDlgLogoSetup;
class CDlgModifyUsrPsw;
class CDlgOtherSetup;
class CDlgSysMap;
class CDlgSysParam;
class CDlgSysVideo;
class CDlgSystemSetMax;

class CDlgSystemSet : public CDlgPopupBase {
 public:
  enum { IDD = 396 };

  explicit CDlgSystemSet(CWnd* pParent = nullptr);
  ~CDlgSystemSet() override;

  CDlgSystemSetMax* GetContainer() const { return m_pContainer; }
  void RecalcLayout();

 protected:
  BOOL OnInitDialog() override;

  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  void CreatePages();
  void BuildContainer();
  void FitLargestPage();
  void DestroyPages();

  CDlgSysParam* m_pParam = nullptr;
  CDlgSysVideo* m_pVideo = nullptr;
  CDlgSysMap* m_pMap = nullptr;
  CDlgModifyUsrPsw* m_pPassword = nullptr;
  CDlgLogoSetup* m_pLogo = nullptr;
  CDlgHotkeySet* m_pHotkey = nullptr;
  CDlgOtherSetup* m_pOther = nullptr;
  CDlgSystemSetMax* m_pContainer = nullptr;
};

// After a settings host's pages are gone: a restart a page asked for closes
// the main window, and the application starts again.
void ApplySettingsRestart();
