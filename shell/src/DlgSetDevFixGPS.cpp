/*
 * Sends a typed longitude and latitude to one vehicle's device. OnOK checks the input, starts an
 * asynchronous library call and disables the controls. ReplyCallback passes the answer to the
 * window as a posted message, and OnReply then closes the dialog or opens the input for another
 * try. m_hRequest is non-null while a request is waiting, which blocks a second one.
 */
#include "DlgSetDevFixGPS.h"

#include <cmath>
#include <cstring>
#include <cwchar>

#include "CodeText.h"
#include "DlgDevList.h"
#include "Language.h"
#include "MsgTip.h"
#include "ProgramResources.h"
#include "VMgrVehicle.h"
#include "VehicleBase.h"
#include "wirox.h"

BEGIN_MESSAGE_MAP(CDlgSetDevFixGPS, CDlgPopupText)
ON_BN_CLICKED(CDlgSetDevFixGPS::IDC_CHOOSE, ChooseVehicle)
ON_WM_DESTROY()
ON_MESSAGE(WM_DEV_FIX_GPS_REPLY, OnReply)
END_MESSAGE_MAP()

CDlgSetDevFixGPS::CDlgSetDevFixGPS(CWnd* pParent) : CDlgPopupText(IDD, pParent) { RegisterProgramResources(); }

void CDlgSetDevFixGPS::DoDataExchange(CDataExchange* pDX) {
  CDlgPopupText::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_CHOOSE, m_btnChoose);
  DDX_Control(pDX, IDOK, m_btnOK);
  DDX_Control(pDX, IDCANCEL, m_btnCancel);
}

BOOL CDlgSetDevFixGPS::OnInitDialog() {
  CDlgPopupText::OnInitDialog();
  SetWindowTextW(LangText(10038));
  SetDlgItemTextW(IDC_VEHICLE_LABEL, LangText(20006));
  SetDlgItemTextW(IDC_LONGITUDE_LABEL, LangText(20008));
  SetDlgItemTextW(IDC_LATITUDE_LABEL, LangText(20009));
  m_btnChoose.SetImages();
  m_btnChoose.SetWindowTextW(LangText(39602));
  SetUpOkCancel(m_btnOK, m_btnCancel);
  return TRUE;
}

// Converts degrees to whole millionths, so "113.5" becomes 113500000. Even 180 degrees gives
// 180000000, which fits in 32 bits. On failure the output is left as it was.
bool CDlgSetDevFixGPS::ParseDegrees(const CString& text, double limit, int32_t* value) {
  CString trimmed = text;
  trimmed.Trim();
  if (trimmed.IsEmpty()) return false;
  wchar_t* end = nullptr;
  const double degrees = wcstod(trimmed.GetString(), &end);
  // The end pointer catches trailing text such as "12.5E". NaN needs the isfinite test, because
  // comparing it with the limit is false and would let it through.
  if (end == nullptr || *end != L'\0' || !std::isfinite(degrees) || std::fabs(degrees) > limit) return false;
  *value = static_cast<int32_t>(std::lround(degrees * 1000000.0));
  return true;
}

void CDlgSetDevFixGPS::SetVehicle(int vehicleId) {
  CVehicleBase* vehicle = CVMgrVehicle::GetInstance()->FindById(vehicleId);
  // An unknown id keeps the earlier choice.
  if (vehicle == nullptr) return;
  m_nVehicleId = vehicleId;
  SetDlgItemTextW(IDC_VEHICLE, vehicle->GetName());
}

void CDlgSetDevFixGPS::ChooseVehicle() {
  CDlgDevList picker(this);
  picker.SetCheckBox(0);
  picker.SetShowChannels(0);
  if (picker.DoModal() == IDOK) SetVehicle(picker.GetChosenId());
}

void CDlgSetDevFixGPS::OnOK() {
  // A second call would overwrite the handle of the request still waiting.
  if (m_hRequest != nullptr) return;
  // With no vehicle chosen yet, OK opens the picker first; if the lookup below then finds nothing,
  // the dialog simply stays open.
  if (m_nVehicleId == 0) ChooseVehicle();
  CVehicleBase* vehicle = CVMgrVehicle::GetInstance()->FindById(m_nVehicleId);
  if (vehicle == nullptr) return;
  // Read into aligned integers: the request's fields are packed.
  int32_t longitude = 0;
  int32_t latitude = 0;
  CString text;
  GetDlgItemTextW(IDC_LONGITUDE, text);
  if (!ParseDegrees(text, 180.0, &longitude)) {
    ShowMsgTip(LangText(26022), L"", 0);
    GetDlgItem(IDC_LONGITUDE)->SetFocus();
    return;
  }
  GetDlgItemTextW(IDC_LATITUDE, text);
  if (!ParseDegrees(text, 90.0, &latitude)) {
    ShowMsgTip(LangText(26023), L"", 0);
    GetDlgItem(IDC_LATITUDE)->SetFocus();
    return;
  }
  DevFixGpsRequest request = {};
  // The request is zeroed and the last byte is never copied to, so the id stays terminated even
  // when it is cut short.
  strncpy(request.szDevIDNO, vehicle->GetIdno(), sizeof(request.szDevIDNO) - 1);
  request.nLongitude = longitude;
  request.nLatitude = latitude;
  request.ucFlag = 1;
  request.ucEnd = 1;
  if (WIROX_MCSetDevFixGPS(&request, this, ReplyCallback, &m_hRequest) != WIROX_OK) {
    m_hRequest = nullptr;
    return;
  }
  EnableInput(FALSE);
}

// On the library's thread: only the message handle crosses to the window.
void CDlgSetDevFixGPS::ReplyCallback(void* message, void* user) {
  auto* dialog = static_cast<CDlgSetDevFixGPS*>(user);
  // Once posted, the message belongs to OnReply. If posting fails, nobody else will release it, so
  // it is released here.
  if (!::PostMessageW(dialog->GetSafeHwnd(), WM_DEV_FIX_GPS_REPLY, 0, reinterpret_cast<LPARAM>(message))) {
    WIROX_MCReleaseMsg(message);
  }
}

LRESULT CDlgSetDevFixGPS::OnReply(WPARAM, LPARAM lParam) {
  void* message = reinterpret_cast<void*>(lParam);
  const int result = WIROX_MCMsgGetResult(message);
  // The result is read first because the message cannot be used after its release.
  WIROX_MCReleaseMsg(message);
  if (m_hRequest != nullptr) WIROX_MCReleaseHandle(m_hRequest);
  m_hRequest = nullptr;
  if (result == 0) {
    ShowMsgTip(LangText(10030), L"", 0);
    EndDialog(IDOK);
    return 0;
  }
  ShowMsgTip(GetErrorMessage(result), L"", 0);
  EnableInput(TRUE);
  return 0;
}

void CDlgSetDevFixGPS::EnableInput(BOOL enable) {
  // The braced list needs a single element type, hence the casts. Cancel is not in it, so the user
  // can still leave while a request waits.
  for (int id : {static_cast<int>(IDC_LONGITUDE), static_cast<int>(IDC_LATITUDE), static_cast<int>(IDC_CHOOSE), IDOK}) {
    GetDlgItem(id)->EnableWindow(enable);
  }
}

void CDlgSetDevFixGPS::OnDestroy() {
  // Reached with a live handle when the dialog closes before the reply.
  if (m_hRequest != nullptr) WIROX_MCReleaseHandle(m_hRequest);
  m_hRequest = nullptr;
  CDlgPopupText::OnDestroy();
}
