// The top bar of the main window: the main tab buttons, the window buttons,
// the menu buttons, the logo with the system name, and a handle to drag the
// main window by. With the title-bar template a second instance is the
// vertical tab column. SwitchMainTab is the one place the main page changes.
#pragma once

#include <memory>
#include <vector>

#include "CxButton.h"
#include "CxMenuButton.h"
#include "DlgSkinPane.h"
#include "HttpDown.h"
#include "MainWndDragger.h"
#include "TipSmart.h"

class CImgBase;
class CJT809Request;
class CMenu;

constexpr UINT WM_TOPTAG_DOWNLOAD_NOTIFY = 5126;
constexpr UINT WM_TOPTAG_RELOAD_LOGO = 5127;
constexpr UINT WM_TOPTAG_CLEAR_LOGO = 5128;
constexpr UINT WM_TOPTAG_CHANGE_PASSWORD = 5129;
constexpr UINT WM_TOPTAG_ABOUT = 5136;
constexpr UINT WM_TOPTAG_FUEL_SENSOR = 5137;

// The button texts of one client page plug-in: picture names in the theme
// folder and the caption.
struct CPagePluginButton {
  CString normalImg;
  CString overImg;
  CString caption;
};

class CDlgTopTag : public CDlgSkinPane {
 public:
  enum { IDD = 261 };
  enum {
    IDC_TAB_MAP = 1004,
    IDC_TAB_VIDEO = 1360,
    IDC_TAB_RECORD = 1361,
    IDC_TAB_TRACK = 1014,
    IDC_TAB_OTHER = 1363,
    IDC_TAB_ADAS = 1019,
    IDC_BTN_RESTART = 1097,
    IDC_BTN_MIN = 1092,
    IDC_BTN_REPOSITION = 1094,
    IDC_BTN_EXIT = 1093,
    IDC_MENU_SYSTEM = 1005,
    IDC_MENU_VIEW = 1015,
    IDC_MENU_SETTINGS = 1016,
    IDC_MENU_HELP = 1017,
    IDC_MENU_PLATFORM = 1018,
  };
  // The main window keeps ten plug-in pages; the bar makes no more buttons.
  enum { kMaxPluginPages = 10, kPluginCmdFirst = 41000, kPluginCmdLast = 41100 };
  enum { TIMER_LOGO_RETRY = 100 };
  enum { DOWN_NONE = 0, DOWN_LOGO = 1, DOWN_LOGO_INI = 2 };
  enum { MENU_NONE = -1, MENU_SYSTEM = 0, MENU_VIEW = 1, MENU_SETTINGS = 2, MENU_PLATFORM = 3, MENU_HELP = 4 };
  enum { IDR_MAIN_MENU = 128 };

  explicit CDlgTopTag(CWnd* pParent = nullptr);
  ~CDlgTopTag() override;
  CDlgTopTag(const CDlgTopTag&) = delete;
  CDlgTopTag& operator=(const CDlgTopTag&) = delete;

  void SwitchMainTab(int tab, int sub);
  void SwitchMainTabIfChanged(int tab, int sub);
  void SetVerticalMode();
  int IsVerticalMode() const { return m_bVertical; }
  void OnAfterLogin();
  void ShowPlatformButton();
  // Places the main window maximised on the work area, or centred at three
  // quarters of the full-screen size.
  static void PlaceMainWindow(CWnd* mainWnd, BOOL maximised);

  void StartLogoDownload();
  void StartLogoIniDownload();
  void InstallDownloadedLogo();
  CImgBase* GetLogo() const { return m_pLogo; }
  int GetDownloadKind() const { return m_nDownloadKind; }
  int GetPluginButtonCount() const { return static_cast<int>(m_PluginButtons.size()); }
  CCxButton* GetPluginButton(int index) const { return m_PluginButtons[index]; }

  // Index of the menu that is open; MENU_NONE when none is.
  int GetOpenMenu() const { return m_nMenuOpen; }
  // Closes the open menu when `screenPoint` has left its button and the menu.
  void CheckMenuHover(POINT screenPoint);

  // Download thread: only posts the event to the bar.
  static void OnLogoDownloadNotify(int event, int value, void* user);

 protected:
  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* msg) override;
  void DoDataExchange(CDataExchange* pDX) override;
  void DrawBk(CDC* pDC) override;
  // The client page plug-ins' buttons, in plug-in order: indexes 0 to the
  // registry's count less one.
  virtual std::vector<CPagePluginButton> QueryPagePlugins();
  // The address the server logo and "logo.ini" are fetched below.
  virtual CString GetWebBaseUrl() const;

  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnDestroy();
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
  afx_msg void OnTabMap();
  afx_msg void OnTabVideo();
  afx_msg void OnTabTrack();
  afx_msg void OnTabRecord();
  afx_msg void OnTabOther();
  afx_msg void OnTabAdas();
  afx_msg void OnPluginTab(UINT nID);
  afx_msg void OnRestart();
  afx_msg void OnExit();
  afx_msg void OnMinimize();
  afx_msg void OnReposition();
  afx_msg LRESULT OnDownloadNotify(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnReloadLogo(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnClearLogo(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnMenuButtonHover(WPARAM wParam, LPARAM lParam);
  afx_msg void OnEnterIdle(UINT nWhy, CWnd* pWho);
  afx_msg void OnChangePassword();
  afx_msg LRESULT OnChangePasswordMsg(WPARAM wParam, LPARAM lParam);
  afx_msg void OnViewMap();
  afx_msg void OnViewVideo();
  afx_msg void OnViewMapVideo();
  afx_msg void OnViewVideoMap();
  afx_msg void OnViewTrack();
  afx_msg void OnViewRecord();
  afx_msg void OnViewPluginFirstPage();
  afx_msg void OnViewPlugin(UINT nID);
  afx_msg void OnViewFullScreen();
  afx_msg void OnViewRealStatus();
  afx_msg void OnViewVehicleAlarm();
  afx_msg void OnViewBasicInfo();
  afx_msg void OnRecordSettings();
  afx_msg void OnSystemSettings();
  afx_msg void OnDevFence();
  afx_msg void OnHotkeySettings();
  afx_msg void OnFuelSensor();
  afx_msg LRESULT OnFuelSensorMsg(WPARAM wParam, LPARAM lParam);
  afx_msg void OnLogoSettings();
  afx_msg void OnAlarmSettings();
  afx_msg void OnAlarmShieldSettings();
  afx_msg void OnAbout();
  afx_msg LRESULT OnAboutMsg(WPARAM wParam, LPARAM lParam);
  afx_msg void OnPlatformRequest(UINT nID);
  afx_msg LRESULT OnJT809Reply(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  enum LayoutKind { LAYOUT_STANDARD, LAYOUT_TITLE_BAR, LAYOUT_VERTICAL };

  void InitButtons();
  void CreatePluginButtons(COLORREF normal, COLORREF hover);
  void SetButtonTexts();
  void SetThemeImages(CCxButton& button, LPCTSTR normal, LPCTSTR hover);
  void LayoutBar();
  std::vector<CWnd*> BuildTabList(LayoutKind kind);
  void PlaceTabRow(const std::vector<CWnd*>& tabs, LayoutKind kind);
  void PlaceWindowButtons(LayoutKind kind);
  void SetBarRegion();
  CCxButton* TabButtonOf(int tab, int sub);
  void ShowMainPage(int tab, int sub);
  void UpdateRepositionButton();
  void LoadLogo(const CString& path);
  void DrawLoginTexts(CDC* pDC);
  void DrawLogoAndName(CDC* pDC, const CRect& client);
  bool LogoArea(const CRect& client, int position, CRect* area);
  bool TitleBarLogoArea(const CRect& client, CRect* area);
  void OpenMenu(int buttonId);
  void ShowMenuPopup(CMenu* menu, CCxMenuButton& button, int index);
  CCxMenuButton* MenuButtonOf(int index);
  void SwitchFromMenu(int tab, int sub);

  CCxButton m_btnMap;
  CCxButton m_btnVideo;
  CCxButton m_btnRecord;
  CCxButton m_btnTrack;
  CCxButton m_btnOther;
  CCxButton m_btnAdas;
  CCxButton m_btnRestart;
  CCxButton m_btnMin;
  CCxButton m_btnReposition;
  CCxButton m_btnExit;
  CCxMenuButton m_btnMenuSystem;
  CCxMenuButton m_btnMenuView;
  CCxMenuButton m_btnMenuSettings;
  CCxMenuButton m_btnMenuHelp;
  CCxMenuButton m_btnMenuPlatform;
  CRect m_rcMenu;
  // The main window's place before the reposition button last filled the work
  // area with it; empty until then.
  CRect m_rcLastNormal;
  int m_nMenuOpen = MENU_NONE;
  std::unique_ptr<CJT809Request> m_pJT809;
  CMainWndDragger m_Drag;
  CTipSmart m_Tip;
  CHttpDown m_HttpDown;
  CImgBase* m_pLogo = nullptr;
  int m_nDownloadKind = DOWN_NONE;
  int m_bDownloadBusy = 0;
  int m_bLogoInstalled = 0;
  int m_bLogoIniDone = 0;
  int m_bSkinLogo = 1;
  std::vector<CCxButton*> m_PluginButtons;
  int m_bVertical = 0;
};
