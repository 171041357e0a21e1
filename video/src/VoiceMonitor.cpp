/*
 * Listens to the audio of one device channel at a time through a single shared instance. Start
 * resolves the channel to a device and its own index, then opens, hooks up and starts the stream.
 * A non-zero m_hMonitor means a stream is open, and the other methods test it first.
 */
#include "VoiceMonitor.h"

#include "DevBase.h"
#include "VMgrDevice.h"
#include "VMgrVehicle.h"
#include "VehicleBase.h"
#include "strell.h"

namespace {
CVoiceMonitor* g_pVoiceMonitor = nullptr;

// The device that carries the channel and the device's own index of it.
CDevBase* ResolveMonitorChannel(int devId, int channel, int* libChannel) {
  // The default audio belongs to the device itself, so no vehicle or channel map is consulted.
  if (channel == CVoiceMonitor::kDefaultAudio) {
    *libChannel = CVoiceMonitor::kDefaultAudio;
    return CVMgrDevice::GetInstance()->FindById(devId);
  }
  CVehicleBase* vehicle = CVMgrVehicle::GetInstance()->FindOwner(&devId);
  CDevBase* device = vehicle != nullptr ? vehicle->FindDeviceByChannel(channel) : nullptr;
  // The map counts from 1 on both sides, the library from 0: channel 2 asks for entry 3, and an
  // answer of 1 becomes index 0.
  if (device != nullptr) *libChannel = device->GetChannelMapValue(static_cast<unsigned>(channel + 1)) - 1;
  return device;
}
}  // namespace

CVoiceMonitor* CVoiceMonitor::GetInstance() {
  if (g_pVoiceMonitor == nullptr) g_pVoiceMonitor = new CVoiceMonitor();
  return g_pVoiceMonitor;
}

void CVoiceMonitor::ReleaseInstance() {
  delete g_pVoiceMonitor;
  // Clearing the pointer lets a later GetInstance build a new object.
  g_pVoiceMonitor = nullptr;
}

CVoiceMonitor::CVoiceMonitor() = default;

CVoiceMonitor::~CVoiceMonitor() { Stop(); }

int CVoiceMonitor::Start(int devId, int channel) {
  if (m_hMonitor != 0) return 1;
  m_nDevId = 0;
  int libChannel = -1;
  CDevBase* device = ResolveMonitorChannel(devId, channel, &libChannel);
  if (device == nullptr) return 1;
  const int opened = STRELL_RAOpenRealAudio(device->GetIdno(), libChannel, 0, 0, 1, &m_hMonitor);
  if (opened != 0 || m_hMonitor == 0) {
    m_hMonitor = 0;
    return opened != 0 ? opened : 1;
  }
  STRELL_RASetRAudioMsgCallBack(m_hMonitor, static_cast<CVoiceNotify*>(this), &CVoiceNotify::VoiceMsgCallback);
  const int result = STRELL_RAStartRealAudio(m_hMonitor);
  if (result != 0) {
    // A stream that failed to start is still stopped and closed, and the zeroed handle allows
    // another Start.
    STRELL_RAStopRealAudio(m_hMonitor);
    STRELL_RACloseRealAudio(m_hMonitor);
    m_hMonitor = 0;
    return result;
  }
  // Keeps the id the caller gave, but the channel index as the device counts it.
  m_nDevId = devId;
  m_nChannel = libChannel;
  return 0;
}

int CVoiceMonitor::Stop() {
  if (m_hMonitor == 0) return 1;
  STRELL_RAStopRealAudio(m_hMonitor);
  STRELL_RACloseRealAudio(m_hMonitor);
  m_hMonitor = 0;
  m_nDevId = 0;
  m_nChannel = -1;
  return 0;
}

int CVoiceMonitor::PlaySound() {
  if (m_hMonitor == 0) return 1;
  STRELL_RAPlaySound(m_hMonitor, 1);
  return 0;
}

void CVoiceMonitor::SetVolume(int volume) {
  if (m_hMonitor != 0) STRELL_RASetVolume(m_hMonitor, volume);
}
