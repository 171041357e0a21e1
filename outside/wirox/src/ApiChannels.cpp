// Downloads, status channels and subscriptions: the C calls.
#include "ChannelCalls.h"
#include "FamilyCalls.h"
#include "Session.h"
#include "TrackParams.h"

#include <cstdio>
#include <cstring>

using namespace wirox;

namespace {

// An open call: a scripted non-zero result opens nothing.
template <class... Args>
int OpenCall(const char* name, void** handle, Family family, const std::function<void(Channel&)>& init,
             const Args&... args) {
  if (auto scripted = Enter(name, args...); scripted && *scripted != 0) return *scripted;
  return OpenChannel(handle, family, init);
}

}  // namespace

#define WX_OPEN(fn, family) \
  WIROX_API int fn(void** handle) { return OpenCall(#fn, handle, family, {}); }
#define WX_REG(fn, family, slot, Type) \
  WIROX_API int fn(void* handle, void* user, Type callback) { \
    return Call(Enter(#fn), [&] { return SetCallback(handle, family, slot, user, Any(callback)); }); \
  }
#define WX_START(fn, family) \
  WIROX_API int fn(void* handle) { return Call(Enter(#fn), [&] { return StartChannel(handle, family); }); }
#define WX_STOP(fn, family) \
  WIROX_API int fn(void* handle) { return Call(Enter(#fn), [&] { return StopChannel(handle, family); }); }
#define WX_CLOSE(fn, family) \
  WIROX_API int fn(void* handle) { return Call(Enter(#fn), [&] { return CloseChannel(handle, family); }); }

// Application information.
WX_OPEN(WIROX_DOWNOpenAppInfo, Family::AppInfo)
WX_REG(WIROX_DOWNRegAppInfoCB, Family::AppInfo, kMain, FUNTypedDataCB)
WX_START(WIROX_DOWNStartAppInfo, Family::AppInfo)
WX_STOP(WIROX_DOWNStopAppInfo, Family::AppInfo)
WX_CLOSE(WIROX_DOWNCloseAppInfo, Family::AppInfo)

// User information.
WX_OPEN(WIROX_DEVOpenUserInfoDown, Family::UserInfo)
WX_REG(WIROX_DEVRegUserInfoDownCB, Family::UserInfo, kMain, FUNUserInfoDownCB)
WIROX_API int WIROX_DEVSetUserInfoConfigDown(void* handle, int partMask) {
  return Call(Enter("WIROX_DEVSetUserInfoConfigDown", partMask), [&] {
    return EditChannel(handle, Family::UserInfo, [&](Channel& channel) {
      channel.partMask = partMask;
      return WIROX_OK;
    });
  });
}
WX_START(WIROX_DEVStartUserInfoDown, Family::UserInfo)
WX_STOP(WIROX_DEVStopUserInfoDown, Family::UserInfo)
WX_CLOSE(WIROX_DEVCloseUserInfoDown, Family::UserInfo)

// Device list, record form.
WX_OPEN(WIROX_DEVOpenDevDownEx, Family::DevDown)
WIROX_API int WIROX_DEVSetCharEx(void* handle, int utf8) {
  return Call(Enter("WIROX_DEVSetCharEx", utf8), [&] {
    return EditChannel(handle, Family::DevDown, [&](Channel& channel) {
      channel.utf8 = utf8;
      return WIROX_OK;
    });
  });
}
WX_REG(WIROX_DEVRegDevDownCBEx, Family::DevDown, kMain, FUNTypedDataCB)
WIROX_API int WIROX_DEVStartDevDownEx(void* handle, int reserved1, int reserved2) {
  return Call(Enter("WIROX_DEVStartDevDownEx", reserved1, reserved2),
              [&] { return StartChannel(handle, Family::DevDown); });
}
WX_STOP(WIROX_DEVStopDevDownEx, Family::DevDown)
WX_CLOSE(WIROX_DEVCloseDevDownEx, Family::DevDown)

// Alarm shields.
WX_OPEN(WIROX_DEVOpenArmShieldDown, Family::ArmShield)
WX_REG(WIROX_DEVRegArmShieldDownCB, Family::ArmShield, kMain, FUNTypedDataCB)
WX_START(WIROX_DEVStartArmShieldDown, Family::ArmShield)
WX_STOP(WIROX_DEVStopArmShieldDown, Family::ArmShield)
WX_CLOSE(WIROX_DEVCloseArmShieldDown, Family::ArmShield)

// Map tabs: kind 0 the short and long records, 1 the object records.
WX_OPEN(WIROX_DEVOpenMapTabDown, Family::MapTab)
WIROX_API int WIROX_DEVOpenMapTabDownEx(void** handle) {
  return OpenCall("WIROX_DEVOpenMapTabDownEx", handle, Family::MapTab, [](Channel& channel) { channel.kind = 1; });
}
WX_REG(WIROX_DEVRegMapTabDownCB, Family::MapTab, kMain, FUNTypedDataCB)
WX_START(WIROX_DEVStartMapTabDown, Family::MapTab)
WX_STOP(WIROX_DEVStopMapTabDown, Family::MapTab)
WX_CLOSE(WIROX_DEVCloseMapTabDown, Family::MapTab)

// Status, record form.
WX_OPEN(WIROX_DEVOpenDevStatusDown, Family::DevStatus)
WX_REG(WIROX_DEVRegDevStatusCB, Family::DevStatus, kMain, FUNTypedDataCB)
WIROX_API int WIROX_DEVSetStatusDevice(void* handle, const char* idnos, int count) {
  return Call(Enter("WIROX_DEVSetStatusDevice", count),
              [&] { return SetDevices(handle, Family::DevStatus, idnos, count); });
}
WX_START(WIROX_DEVStartDevStatusDown, Family::DevStatus)
WX_STOP(WIROX_DEVStopDevStatusDown, Family::DevStatus)
WX_CLOSE(WIROX_DEVCloseDevStatusDown, Family::DevStatus)

// Drive status.
WX_OPEN(WIROX_USROpenVehiDirveStatus, Family::DriveStatus)
WX_REG(WIROX_USRSetVehiDirveStatus, Family::DriveStatus, kMain, FUNTypedDataCB)
WX_START(WIROX_USRStartVehiDirveStatus, Family::DriveStatus)
WX_STOP(WIROX_USRStopVehiDirveStatus, Family::DriveStatus)
WX_CLOSE(WIROX_USRCloseVehiDirveStatus, Family::DriveStatus)

// JSON downloads.
WIROX_API int WIROX_JsonOpenDown(void** handle, int kind, int request, int reply) {
  return OpenCall(
      "WIROX_JsonOpenDown", handle, Family::JsonDown,
      [&](Channel& channel) {
        channel.kind = kind;
        channel.request = request;
        channel.reply = reply;
      },
      kind, request, reply);
}
WX_REG(WIROX_JsonRegDownExCB, Family::JsonDown, kMain, FUNJsonDownExCB)
WIROX_API int WIROX_JsonSetDownPieces(void* handle, int pieces) {
  return Call(Enter("WIROX_JsonSetDownPieces", pieces), [&] {
    return EditChannel(handle, Family::JsonDown, [&](Channel& channel) {
      channel.pieces = pieces != 0;
      return WIROX_OK;
    });
  });
}
WX_START(WIROX_JsonStartDown, Family::JsonDown)
WX_STOP(WIROX_JsonStopDown, Family::JsonDown)
WX_CLOSE(WIROX_JsonCloseDown, Family::JsonDown)

// Vehicle-status channel.
WX_OPEN(WIROX_VSOpenVehiStatus, Family::VS)
WX_REG(WIROX_VSSetStatusCB, Family::VS, kMain, FUNVehiStatusCB)
WIROX_API int WIROX_VSSetUpdateVehiStatusElapse(void* handle, int milliseconds) {
  return Call(Enter("WIROX_VSSetUpdateVehiStatusElapse", milliseconds), [&] {
    return EditChannel(handle, Family::VS, [&](Channel& channel) {
      channel.elapse = milliseconds;
      return WIROX_OK;
    });
  });
}
WIROX_API int WIROX_VSSetStatusDevice(void* handle, const char* idnos, int count) {
  return Call(Enter("WIROX_VSSetStatusDevice", count), [&] {
    int result = SetDevices(handle, Family::VS, idnos, count);
    if (result == WIROX_OK) TellSession(IdOf(handle), ChannelEvent::Devices);
    return result;
  });
}
WX_START(WIROX_VSStartVSChan, Family::VS)
WX_STOP(WIROX_VSStopVSChan, Family::VS)
WX_CLOSE(WIROX_VSCloseVehiStatus, Family::VS)

// JSON subscriptions.
WIROX_API int WIROX_JsonOpenSubscribeEx(void** handle, int kind) {
  return OpenCall(
      "WIROX_JsonOpenSubscribeEx", handle, Family::Subscribe, [&](Channel& channel) { channel.kind = kind; }, kind);
}
WX_REG(WIROX_JsonRegSubscribeCB, Family::Subscribe, kMain, FUNJsonSubscribeCB)
WIROX_API int WIROX_JsonSetDataType(void* handle, int dataType) {
  return Call(Enter("WIROX_JsonSetDataType", dataType), [&] {
    return EditChannel(handle, Family::Subscribe, [&](Channel& channel) {
      channel.dataType = dataType;
      return WIROX_OK;
    });
  });
}
WIROX_API int WIROX_JsonSetSubscribeDevices(void* handle, const char* idnos, int count) {
  return Call(Enter("WIROX_JsonSetSubscribeDevices", count),
              [&] { return SetDevices(handle, Family::Subscribe, idnos, count); });
}
WX_START(WIROX_JsonStartSubscribe, Family::Subscribe)
WX_STOP(WIROX_JsonStopSubscribe, Family::Subscribe)
WX_CLOSE(WIROX_JsonCloseSubscribe, Family::Subscribe)
WIROX_API int WIROX_JsonUpdateSubscribeDeviceList(void* handle) {
  return Call(Enter("WIROX_JsonUpdateSubscribeDeviceList"), [&] {
    int result = EditChannel(handle, Family::Subscribe, [](Channel&) { return WIROX_OK; });
    if (result == WIROX_OK) TellSession(IdOf(handle), ChannelEvent::Devices);
    return result;
  });
}

// Running-state channel.
WX_OPEN(WIROX_VROpenVehiRun, Family::VR)
WX_REG(WIROX_VRSetRunningCB, Family::VR, kMain, FUNRecordDataCB)
WX_REG(WIROX_VRSetStateExDataCB, Family::VR, kSecond, FUNRecordDataCB)
WX_START(WIROX_VRStartVRChan, Family::VR)
WX_STOP(WIROX_VRStopVRChan, Family::VR)
WIROX_API int WIROX_VRAddDevice(void* handle, int devId, const char* idno) {
  return Call(Enter("WIROX_VRAddDevice", devId), [&] {
    if (idno == nullptr) return static_cast<int>(WIROX_ERR_ARGUMENT);
    return EditChannel(handle, Family::VR, [&](Channel& channel) {
      channel.pendingDevices[devId] = std::string(idno, strnlen(idno, 32));
      return WIROX_OK;
    });
  });
}
WIROX_API int WIROX_VRDelDevice(void* handle, int devId) {
  return Call(Enter("WIROX_VRDelDevice", devId), [&] {
    return EditChannel(handle, Family::VR, [&](Channel& channel) {
      channel.pendingDevices.erase(devId);
      return WIROX_OK;
    });
  });
}
WIROX_API int WIROX_VRUpdateDeviceList(void* handle) {
  return Call(Enter("WIROX_VRUpdateDeviceList"), [&] {
    int result = EditChannel(handle, Family::VR, [](Channel& channel) {
      channel.runDevices = channel.pendingDevices;
      channel.devices.clear();
      for (const auto& entry : channel.runDevices) channel.devices.push_back(entry.second);
      return WIROX_OK;
    });
    if (result == WIROX_OK) TellSession(IdOf(handle), ChannelEvent::Devices);
    return result;
  });
}
WX_CLOSE(WIROX_VRCloseVehiRun, Family::VR)

// Vehicle-alarm channel.
WX_OPEN(WIROX_VAOpenVehiAlarm, Family::VA)
WX_REG(WIROX_VASetAlarmInfoCB, Family::VA, kMain, FUNAlarmInfoCB)
WIROX_API int WIROX_VASetAlarmDevice(void* handle, const char* idnos, int count) {
  return Call(Enter("WIROX_VASetAlarmDevice", count), [&] {
    int result = SetDevices(handle, Family::VA, idnos, count);
    if (result == WIROX_OK) TellSession(IdOf(handle), ChannelEvent::Devices);
    return result;
  });
}
WX_START(WIROX_VAStartVAChan, Family::VA)
WX_STOP(WIROX_VAStopVAChan, Family::VA)
WX_CLOSE(WIROX_VACloseVehiAlarm, Family::VA)

// Urgent-alarm query.
WIROX_API int WIROX_OpenAlarmQuery(void** handle, int reserved1, int reserved2) {
  return OpenCall("WIROX_OpenAlarmQuery", handle, Family::AlarmQuery, {}, reserved1, reserved2);
}
WX_REG(WIROX_SetAlarmQueryMsgCB, Family::AlarmQuery, kMain, FUNQueryMsgCB)
WX_REG(WIROX_SetAlarmQueryDataCB, Family::AlarmQuery, kSecond, FUNAlarmQueryDataCB)
WX_REG(WIROX_SetAlarmQueryCountCB, Family::AlarmQuery, kThird, FUNQueryCountCB)
WX_STOP(WIROX_StopAlarmQuery, Family::AlarmQuery)
WX_CLOSE(WIROX_CloseAlarmQuery, Family::AlarmQuery)


WIROX_API int WIROX_StartAlarmUrgencyQuery(void* handle, int reserved1, int reserved2, const void* begin,
                                           const void* end) {
  return Call(Enter("WIROX_StartAlarmUrgencyQuery", reserved1, reserved2), [&] {
    if (begin == nullptr || end == nullptr) return static_cast<int>(WIROX_ERR_ARGUMENT);
    int result = EditChannel(handle, Family::AlarmQuery, [&](Channel& channel) {
      channel.begin = SystemTimeText(begin);
      channel.end = SystemTimeText(end);
      return WIROX_OK;
    });
    return result == WIROX_OK ? StartChannel(handle, Family::AlarmQuery) : result;
  });
}

// Track-in-fence search.
WX_OPEN(WIROX_VTOpenVehiTrackInFence, Family::TrackFence)
WX_REG(WIROX_VTSetVTrackInFenceMsgCB, Family::TrackFence, kMain, FUNTrackFenceMsgCB)
WX_REG(WIROX_VTSetVTrackInFenceDataCB, Family::TrackFence, kSecond, FUNTrackFenceDataCB)
WX_STOP(WIROX_VTStopVehiTrackInFence, Family::TrackFence)
WX_CLOSE(WIROX_VTCloseVehiTrackInFence, Family::TrackFence)

WIROX_API int WIROX_VTStartVehiTrackInFence(void* handle, const int* devIds, int count, const void* begin,
                                            const void* end, int coordType, int areaKind, const char* longitudes,
                                            const char* latitudes, int reserved) {
  return Call(Enter("WIROX_VTStartVehiTrackInFence", count, coordType, areaKind, reserved), [&] {
    if (devIds == nullptr || count <= 0 || begin == nullptr || end == nullptr || longitudes == nullptr ||
        latitudes == nullptr) {
      return static_cast<int>(WIROX_ERR_ARGUMENT);
    }
    int result = EditChannel(handle, Family::TrackFence, [&](Channel& channel) {
      channel.devices.clear();
      for (int i = 0; i < count; ++i) channel.devices.push_back(std::to_string(devIds[i]));
      channel.begin = SystemTimeText(begin);
      channel.end = SystemTimeText(end);
      channel.coordType = coordType;
      channel.kind = areaKind;
      channel.longitudes = longitudes;
      channel.latitudes = latitudes;
      return WIROX_OK;
    });
    return result == WIROX_OK ? StartChannel(handle, Family::TrackFence) : result;
  });
}
