// The vehicle search box above a fleet tree or list: an auto-completing combo
// of every vehicle whose service has not expired, and a search icon that opens
// the whole-fleet search pop-up. The host hears of every choice through
// WM_DEVCOMBO_SELECT (a drop-down entry) or WM_DEVCOMBO_LOCATE (a search row).
#pragma once

#include <afxwin.h>

#include "AutoCompleteComboBox.h"

class CDlgDBSearch;
class CImgBase;

enum : UINT { WM_DEVCOMBO_LOCATE = 5683, WM_DEVCOMBO_SELECT = 5684 };

class CDlgDevCombobox : public CDialog {
 public:
  enum { IDD = 394, IDC_COMBO = 1538, TIMER_FILL = 100 };
  enum { kFillPeriodMs = 1000, kIconGap = 20 };

  explicit CDlgDevCombobox(CWnd* pParent = nullptr);
  ~CDlgDevCombobox() override;
  CDlgDevCombobox(const CDlgDevCombobox&) = delete;
  CDlgDevCombobox& operator=(const CDlgDevCombobox&) = delete;

  int GetSelectedId();
  void GetSelectedName(CString* out);
  void SetSelectedId(int id) { m_nSelectedId = id; }
  CAutoCompleteComboBox& GetCombo() { return m_Combo; }
  CDlgDBSearch* GetSearchPopup() const { return m_pSearch; }
  const CRect& GetIconRect() const { return m_rcIcon; }
  // Fills the drop-down from the vehicle registry.
  void FillVehicles();
  // The text a vehicle is offered under: its name and its devices' IDNOs.
  static CString VehicleText(class CVehicleBase* vehicle);

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override {}
  void OnCancel() override {}
  // Whether the device list has arrived (load stage 4).
  virtual BOOL IsDeviceListLoaded();

  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnDestroy();
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnSelEndOk();
  DECLARE_MESSAGE_MAP()

 private:
  void PlaceCombo(int cx);

  int m_nSelectedId = -1;
  CString m_strLastChoice;
  CImgBase* m_pIcon = nullptr;
  COLORREF m_crBk;
  CDlgDBSearch* m_pSearch = nullptr;
  CRect m_rcIcon;
  HCURSOR m_hHand;
  CAutoCompleteComboBox m_Combo;
};
