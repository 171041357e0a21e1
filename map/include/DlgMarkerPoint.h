// CDlgMarkerPoint: names and describes one user map object (a point, area or
// line just drawn, or one being edited) and saves it on the server; it ends
// with IDOK only once the server confirmed.
#pragma once

#include <cstdint>

#include "ColorPicker.h"
#include "CxButton.h"
#include "CxTextButton.h"
#include "DlgPopupBase.h"
#include "MyMapInfo.h"

#define WM_MARKER_MC_REPLY (WM_USER + 1101)
#define WM_MARKER_BULK_REPLY (WM_USER + 1102)
#define WM_MARKER_LINE_ID (WM_USER + 1103)
#define WM_MARKER_LINE_FAILED (WM_USER + 1104)
#define WM_MARKER_LINE_DONE (WM_USER + 1105)

class CDlgMarkerPoint : public CDlgPopupBase {
 public:
  enum { IDD = 306 };
  enum { MODE_OBJECT = 1, MODE_LINE = 2 };
  enum {
    IDC_NAME = 1002, IDC_DESC = 1003, IDC_COLOR = 1004, IDC_RADIUS = 1005, IDC_LONGITUDE = 1000,
    IDC_LATITUDE = 1001, IDC_EDIT_POINTS = 1015, IDC_PICTURE = 1014, IDC_CATEGORY = 1027, IDC_SHARE = 1382,
    IDC_WIFI_GROUP = 1604, IDC_WIFI_CAMERA_OFF = 1600, IDC_WIFI_CAMERA_ON = 1601, IDC_WIFI_ON = 1602,
    IDC_WIFI_NO_GPS = 1605,
  };
  // Server builds above this take the bulk marker request.
  static constexpr int32_t kBulkMarkerBuild = 8200824;

  explicit CDlgMarkerPoint(CWnd* owner = nullptr);
  ~CDlgMarkerPoint() override;

  void SetMode(int mode) { m_nMode = mode; }
  int GetMode() const { return m_nMode; }
  // A shape just drawn: `third` is a circle's radius or the colour text.
  void SetFromMap(int kind, const CString& longitudes, const CString& latitudes, const CString& third);
  // The caller copied the object in through GetObject first.
  void LoadForEdit();
  _tagMyMapInfo& GetObject() { return m_Object; }
  void SetPicturePath(const CString& path) { m_strPicture = path; }
  BOOL IsWaiting() const;

  void UpdateCaption(const CString& text);
  void OnRequestResult(int id, int code);

  static void MarkerReplyCB(void* message, void* user);
  static void BulkReplyCB(int code, intptr_t parameter, void* user);
  static void LineReplyCB(int code, intptr_t parameter, void* user);

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  virtual int ShowTip(const CString& text);
  // Runs the point editor on the texts; IDOK when they were changed.
  virtual INT_PTR RunPointEditor(CString& longitudes, CString& latitudes, int& radius);

  afx_msg void OnDestroy();
  afx_msg void OnEditPoints();
  afx_msg void OnChoosePicture();
  afx_msg LRESULT OnMarkerReply(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnBulkReply(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnLineId(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnLineFailed(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnLineDone(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  void Initialise();
  void PlaceRows();
  void SetTexts();
  void FillCategoryCombo();
  void ShowObject();
  void EnableInputs(BOOL enable);
  void SetCircleRadius(int radius);
  void Submit();
  void ApplyEditedLine();
  void StorePicture();
  void ReleaseRequests();
  void Finish(int textId);

  _tagMyMapInfo m_Object;
  int m_nMode = MODE_OBJECT;
  BOOL m_bEdit = FALSE;
  BOOL m_bCategoriesFilled = FALSE;
  BOOL m_bShowWifi = FALSE;
  CString m_strName;
  CString m_strDesc;
  int m_nRadius = 0;
  int m_nCategory = 0;
  CString m_strPicture;
  void* m_hMarkerRequest = nullptr;
  void* m_hBulkRequest = nullptr;
  void* m_hLineRequest = nullptr;

  CColorPicker m_btnColor;
  CComboBox m_cmbCategory;
  CCxButton m_btnEditPoints;
  CCxTextButton m_btnPicture;
  CCxTextButton m_btnOK;
  CCxTextButton m_btnCancel;
};
