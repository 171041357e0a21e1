/*
 * Opens a voice broadcast, adds the main device of each known vehicle and starts it. A non-zero
 * m_hBroadcast marks a broadcast as open, so Start refuses a second one and Stop, also run by the
 * destructor, has something to close. Both return 0 on success.
 */
#include "VoiceBroadcast.h"

#include "DevBase.h"
#include "VMgrVehicle.h"
#include "VehicleBase.h"
#include "strell.h"

CVoiceBroadcast::~CVoiceBroadcast() { Stop(); }

int CVoiceBroadcast::Start(const std::list<int>& devIds, int codec) {
  if (m_hBroadcast != 0) return 1;
  const int opened = STRELL_BCOpenBroadcast(&m_hBroadcast);
  // A success code without a handle still counts as a failure and is returned as 1.
  if (opened != 0 || m_hBroadcast == 0) {
    m_hBroadcast = 0;
    return opened != 0 ? opened : 1;
  }
  // The callback casts its user pointer back to CVoiceNotify, so exactly that base pointer must be
  // passed.
  STRELL_BCSetBroadcastMsgCallBack(m_hBroadcast, static_cast<CVoiceNotify*>(this), &CVoiceNotify::VoiceMsgCallback);
  for (int devId : devIds) {
    // A device the registries no longer know is left out of the broadcast.
    CVehicleBase* vehicle = CVMgrVehicle::GetInstance()->FindByDevId(devId);
    CDevBase* device = vehicle != nullptr ? vehicle->GetMainDevice() : nullptr;
    if (device != nullptr) STRELL_BCAddDevice(m_hBroadcast, device->GetIdno(), 0);
  }
  STRELL_BCSetAudioCodec(m_hBroadcast, codec);
  const int result = STRELL_BCStartBroadcast(m_hBroadcast);
  if (result != 0) {
    STRELL_BCCloseBroadcast(m_hBroadcast);
    m_hBroadcast = 0;
  }
  return result;
}

int CVoiceBroadcast::Stop() {
  if (m_hBroadcast == 0) return 1;
  STRELL_BCStopBroadcast(m_hBroadcast);
  STRELL_BCCloseBroadcast(m_hBroadcast);
  m_hBroadcast = 0;
  return 0;
}
