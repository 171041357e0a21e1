// CDlgPaneCam: the camera side pane below the device pane: a row of tab
// buttons over one visible sub-pane at a time (device status, PTZ, colour,
// voice, call status). Which tabs exist
// follows the server's client-function switches and the user's rights. Other
// windows reach the voice pane through it.
#pragma once

#include <afxwin.h>

#include <array>
#include <map>

#include "CxTextButton.h"

class CDlgDevStatus;
class CDlgPaneCallStatus;
class CDlgPaneColor;
class CDlgPaneNav;
class CDlgPanePtz;
class CDlgVoIP;
class CImgBase;

class CDlgPaneCam : public CDialog {
  DECLARE_DYNAMIC(CDlgPaneCam)
 public:
  enum { IDD = 200 };
  enum : UINT {
    IDC_TAB_SYSTEM = 1004,
    IDC_TAB_COLOR = 1005,
    IDC_TAB_VOICE = 1006,
    IDC_TAB_PTZ = 1007,
    IDC_TAB_STATUS = 1014,
    IDC_TAB_CALL_STATUS = 1089,
  };

  explicit CDlgPaneCam(CWnd* pParent = nullptr);
  ~CDlgPaneCam() override;

  void SetOwner(CDlgPaneNav* owner) { m_pOwner = owner; }
  void ShowSubPane(UINT tabId);
  // Queues talk-back with the device; the first request starts at once.
  void RequestTalkback(int devId);
  // -1: the vehicle already shown.
  void RefreshDevStatus(int vehicleId);
  void LayoutSubPanes();

  CDlgVoIP* GetVoIP() const { return m_pVoIP; }
  CDlgDevStatus* GetDevStatus() const { return m_pDevStatus; }
  CDlgPanePtz* GetPtz() const { return m_pPtz; }
  CDlgPaneColor* GetColor() const { return m_pColor; }
  CDlgPaneCallStatus* GetCallStatus() const { return m_pCallStatus; }
  CCxTextButton& GetTab(UINT tabId);

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  void OnOK() override {}
  void OnCancel() override {}

  afx_msg void OnTabStatus() { ShowSubPane(IDC_TAB_STATUS); }
  afx_msg void OnTabColor() { ShowSubPane(IDC_TAB_COLOR); }
  afx_msg void OnTabVoice() { ShowSubPane(IDC_TAB_VOICE); }
  afx_msg void OnTabPtz() { ShowSubPane(IDC_TAB_PTZ); }
  afx_msg void OnTabCallStatus() { ShowSubPane(IDC_TAB_CALL_STATUS); }
  afx_msg void OnTabSystem() {}
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC*) { return TRUE; }
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  void ApplySkin();
  void LoadTexts();
  // The shown tab buttons, left to right, into `shown`; their count.
  int ArrangeTabs(CCxTextButton* shown[5]);
  std::array<CWnd*, 5> SubPanes() const;

  CCxTextButton m_btnSystem;
  CCxTextButton m_btnColor;
  CCxTextButton m_btnVoice;
  CCxTextButton m_btnPtz;
  CCxTextButton m_btnStatus;
  CCxTextButton m_btnCallStatus;
  CDlgDevStatus* m_pDevStatus = nullptr;
  CDlgPanePtz* m_pPtz = nullptr;
  CDlgPaneColor* m_pColor = nullptr;
  CDlgVoIP* m_pVoIP = nullptr;
  CDlgPaneCallStatus* m_pCallStatus = nullptr;
  CDlgPaneNav* m_pOwner = nullptr;
  std::map<UINT, CWnd*> m_mapTabPane;
  // Lent to the colour sub-pane as its skin.
  CImgBase* m_pBkImage = nullptr;
};
