// Sends a choice of the user's map areas to many vehicles as their WiFi area
// configuration: the ticked areas are written to "wifi_areas.xml" in GPS
// coordinates, uploaded as an offline file and assigned to every ticked
// vehicle's main device.
#pragma once

#include <vector>

#include "DlgOflSendBase.h"
#include "MyMapInfo.h"

class CDlgSendWifiAreaConf : public CDlgOflSendBase {
 public:
  enum { IDD = 33161, IDC_AREAS = 1257, IDC_AREAS_LABEL = 1581, IDC_INVERT_AREAS = 1004 };

  explicit CDlgSendWifiAreaConf(CWnd* pParent = nullptr);
  ~CDlgSendWifiAreaConf() override;

  void OnOK() override;
  void OnInvertAreas();
  // Writes the ticked areas; false when the file could not be written.
  bool WriteAreaFile();
  // "wifi_areas.xml" in the folder "VEK" of the system's temporary folder.
  static CString AreaFilePath();
  // The "attr" value of an area's WiFi option bits.
  static int AreaAttr(uint8_t wifiBits);

  CListCtrl& GetAreaList() { return m_lstAreas; }
  const _tagMyMapInfo& GetArea(int row) const { return m_Areas[static_cast<size_t>(row)]; }

 protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  afx_msg void OnDblClkArea(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  void FillAreas();
  void SetAreaTexts(int row);
  std::vector<int> TickedAreaRows();

  CListCtrl m_lstAreas;
  std::vector<_tagMyMapInfo> m_Areas;  // one per row
  CCxTextButton m_btnInvertAreas;
};
