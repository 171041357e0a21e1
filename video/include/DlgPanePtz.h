// CDlgPanePtz: the PTZ sub-pane of the camera side pane. Direction and lens
// buttons act while held, light, wiper and cruise switch, presets 1 to 128
// are called, set and deleted, all at the speed of the slider, for the
// channel of the selected live cell.
#pragma once

#include <array>

#include "CxButton.h"
#include "CxPTZButton.h"
#include "SkinPngDlg.h"
#include "WndSlider.h"

class CImgBase;

class CDlgPanePtz : public CSkinPngDlg {
  DECLARE_DYNAMIC(CDlgPanePtz)
 public:
  enum { IDD = 201 };
  enum : UINT {
    IDC_PRESET = 1000, IDC_SPIN = 1348, IDC_SPEED = 200, IDC_CRUISE = 1015, IDC_LIGHT = 1090, IDC_WIPER = 1091,
    IDC_PRESET_CALL = 1089, IDC_PRESET_SET = 1095, IDC_PRESET_DELETE = 1096,
  };
  enum : int {
    kStop = 19, kCruise = 18, kLightOn = 14, kLightOff = 15, kWiperOn = 16, kWiperOff = 17,
    kPresetCall = 21, kPresetSet = 22, kPresetDelete = 23,
  };
  static constexpr int kSpeedMax = 255;
  static constexpr int kSpeedStart = 127;

  explicit CDlgPanePtz(CWnd* pParent = nullptr);
  ~CDlgPanePtz() override;

  // The PTZ pane while one exists (the selected cell hands it its light and wiper states), or null.
  static CDlgPanePtz* GetPane();

  // 1 when the command went out for the selected live channel.
  virtual int SendPtz(int command, int parameter);
  void UpdateLightButton();
  void UpdateWiperButton();
  void SetLightWiperState(int light, int wiper);

  CWndSlider& GetSpeedSlider() { return m_sliderSpeed; }
  int GetCruise() const { return m_nCruise; }
  int GetPresetOperation() const { return m_nPresetOperation; }

  int m_nLightState = 0;
  int m_nWiperState = 0;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  // The pane's colour under a skin picture, or alone when it has none.
  void DrawSkin(CDC* pDC) override;
  void DrawClient(CDC* pDC) override;

  afx_msg LRESULT OnPtzButton(WPARAM wParam, LPARAM lParam);
  afx_msg void OnBtnLight();
  afx_msg void OnBtnWiper();
  afx_msg void OnBtnCruise();
  afx_msg void OnBtnPresetCall();
  afx_msg void OnBtnPresetSet();
  afx_msg void OnBtnPresetDelete();
  afx_msg void OnPresetChange();
  afx_msg void OnPresetUpdate();
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  void LoadButtonImages();
  void PlacePresetControls();
  void PlaceRightColumn(int cx);
  void CreateSpeedSlider();
  void AddTooltips();
  void SetSwitchImages(CCxButton& button, LPCTSTR image);
  void UpdateSwitchButton(CCxButton& button, bool on, LPCTSTR onImage, LPCTSTR offImage, int onTip, int offTip);
  void OnPreset(int operation);
  void UpdatePresetButtons();
  void ReleaseImages();

  std::array<CCxPTZButton, 14> m_btnMotion;
  CCxButton m_btnLight;
  CCxButton m_btnWiper;
  CCxButton m_btnCruise;
  std::array<CCxButton, 3> m_btnPreset;
  CWndSlider m_sliderSpeed;
  int m_nPreset = 1;
  CString m_strLastPreset;
  int m_nCruise = 0;
  int m_nPresetOperation = 0;
  CImgBase* m_pPadImage = nullptr;
  CImgBase* m_pSkinImage = nullptr;
};
