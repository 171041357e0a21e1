// The main window's live-video duties: the program-wide sound flag, the
// remembered videos at start-up, the idle close of the video and the end of
// an alarm's linkage views when the device confirms the alarm clear.
#include "TrakonDlg.h"

#include <atomic>

#include "CodeText.h"
#include "ConfigSelvoINI.h"
#include "DevBase.h"
#include "DlgPaneDev.h"
#include "DlgPanePreview.h"
#include "DlgPaneView.h"
#include "Language.h"
#include "McMessageText.h"
#include "VMgrDevice.h"
#include "VMgrVehicle.h"
#include "VehicleBase.h"
#include "wirox.h"

namespace {

std::atomic<int> g_bSoundOn{0};
// Set while a close request waits for the UI thread: the timer asks every
// second while the operator stays idle, and a notice box must not be asked
// again from its own message loop.
std::atomic<bool> g_bVideoClosePending{false};

constexpr int kLinkageChannels = 4;

}  // namespace

int CTrakonDlg::IsSoundOn() { return g_bSoundOn.load(); }

void CTrakonDlg::SetSoundOn(int on) { g_bSoundOn = on ? 1 : 0; }

void CTrakonDlg::OpenRememberedVideos() {
  if (CConfigSelvoINI::GetInstance()->GetOpenVideo() == 0) return;
  CDlgPanePreview* preview = CDlgPanePreview::GetInstance();
  if (preview != nullptr && preview->GetSafeHwnd()) preview->ResumeAllTabs();
}

void CTrakonDlg::RefreshPreviewTitles(CVehicleBase* vehicle) {
  CDlgPanePreview* preview = CDlgPanePreview::GetInstance();
  if (preview == nullptr || vehicle == nullptr) return;
  const int vehicleId = vehicle->GetId();
  const int channels = vehicle->GetChannelCount();
  preview->ForEachPane([&](CDlgPaneView* pane) {
    for (int channel = 0; channel < channels; ++channel) pane->UpdateChannelTitle(vehicleId, channel);
  });
}

int CTrakonDlg::VideoAutoCloseCallback(void* user) {
  if (g_bVideoClosePending.exchange(true)) return 0;
  if (!::PostMessageW(static_cast<HWND>(user), WM_VIDEO_AUTO_CLOSE, 0, 0)) g_bVideoClosePending.store(false);
  return 0;
}

LRESULT CTrakonDlg::OnVideoAutoClose(WPARAM, LPARAM) {
  CDlgPanePreview* preview = CDlgPanePreview::GetInstance();
  if (preview != nullptr && preview->GetSafeHwnd()) preview->CloseAllWithNotice(LangText(50014));
  g_bVideoClosePending.store(false);
  return 0;
}

void CTrakonDlg::ShowDevControlTip(const void* message, const CString& commandText) {
  const char* idno = WIROX_MCMsgGetIdno(message);
  if (idno == nullptr) idno = "";
  const int code = WIROX_MCMsgGetResult(message);
  CVehicleBase* vehicle = CVMgrVehicle::GetInstance()->FindByDevIdno(idno);
  CString text = LangText(39782) + L":" + McDeviceLabel(idno);
  if (code != 0) text += L"\r\n" + LangText(39629) + L":" + GetErrorCodeText(code);
  ShowPopupTip(text, commandText);
  if (code != 0 || vehicle == nullptr) return;
  CDlgPaneDev* devices = CDlgPaneDev::GetInstance();
  CDevBase* device = CVMgrDevice::GetInstance()->FindByIdno(idno);
  CDlgPanePreview* preview = CDlgPanePreview::GetInstance();
  if (devices == nullptr || device == nullptr || preview == nullptr) return;
  if (devices->GetLastControlType() != CDlgPaneDev::CTRL_CLEAR_ALARM) return;
  for (int channel = 0; channel < kLinkageChannels; ++channel) {
    preview->StopLinkageView(device->GetDevId(), channel, false);
  }
}
