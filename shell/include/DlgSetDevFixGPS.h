// Gives a device a fixed position: the vehicle from the device picker, the
// longitude and latitude typed in degrees.
#pragma once

#include <cstdint>

#include "CxTextButton.h"
#include "DlgPopupText.h"

#pragma pack(push, 1)
struct DevFixGpsRequest {
  char szDevIDNO[32];
  uint8_t ucFlag;      // 1: the position below is fixed
  int32_t nLongitude;  // degrees x 1,000,000
  int32_t nLatitude;
  uint8_t ucEnd;       // always 1
  uint8_t ucReserve[2];
};
#pragma pack(pop)
static_assert(sizeof(DevFixGpsRequest) == 44);

#define WM_DEV_FIX_GPS_REPLY 1025

class CDlgSetDevFixGPS : public CDlgPopupText {
 public:
  enum { IDD = 195, IDC_VEHICLE = 1000, IDC_LONGITUDE = 1001, IDC_LATITUDE = 1002, IDC_CHOOSE = 1004 };
  enum { IDC_VEHICLE_LABEL = 1453, IDC_LONGITUDE_LABEL = 1454, IDC_LATITUDE_LABEL = 1455 };

  explicit CDlgSetDevFixGPS(CWnd* pParent = nullptr);

  // False when a degree text is not a number within `limit` degrees.
  static bool ParseDegrees(const CString& text, double limit, int32_t* value);
  void SetVehicle(int vehicleId);
  int GetVehicle() const { return m_nVehicleId; }
  void ChooseVehicle();
  bool IsSending() const { return m_hRequest != nullptr; }

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override;

  afx_msg void OnDestroy();
  afx_msg LRESULT OnReply(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  static void ReplyCallback(void* message, void* user);
  void EnableInput(BOOL enable);

  int m_nVehicleId = 0;
  void* m_hRequest = nullptr;
  CCxTextButton m_btnChoose;
  CCxTextButton m_btnOK;
  CCxTextButton m_btnCancel;
};
