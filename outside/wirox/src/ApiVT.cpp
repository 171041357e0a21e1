// Track query: the C calls.
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "FamilyCalls.h"
#include "TrackParams.h"

using namespace wirox;

namespace wirox {

std::string SystemTimeText(const void* systemTime) {
  uint16_t parts[8];
  std::memcpy(parts, systemTime, sizeof(parts));
  char text[32];
  std::snprintf(text, sizeof(text), "%04u-%02u-%02u %02u:%02u:%02u", parts[0] % 10000u, parts[1] % 100u,
                parts[3] % 100u, parts[4] % 100u, parts[5] % 100u, parts[6] % 100u);
  return text;
}

}  // namespace wirox

namespace {

constexpr size_t kMaxIdno = 259;

int SetTrackCallback(const char* name, void* handle, Slot slot, void* user, AnyFn callback) {
  return Call(Enter(name), [&] { return SetCallback(handle, Family::Track, slot, user, callback); });
}

}  // namespace

WIROX_API int WIROX_VTOpenVehiTrack(void** handle) {
  if (auto scripted = Enter("WIROX_VTOpenVehiTrack"); scripted && *scripted != 0) return *scripted;
  return OpenChannel(handle, Family::Track);
}

WIROX_API int WIROX_VTSetVTrackMsgCB(void* handle, void* user, FUNTrackMsgCB callback) {
  return SetTrackCallback("WIROX_VTSetVTrackMsgCB", handle, kMain, user, Any(callback));
}

WIROX_API int WIROX_VTSetVTrackDataCB(void* handle, void* user, FUNTrackRecordCB callback) {
  return SetTrackCallback("WIROX_VTSetVTrackDataCB", handle, kSecond, user, Any(callback));
}

WIROX_API int WIROX_VTSetVTrackCountCB(void* handle, void* user, FUNTrackRecordCB callback) {
  return SetTrackCallback("WIROX_VTSetVTrackCountCB", handle, kThird, user, Any(callback));
}

WIROX_API int WIROX_VTSetVTrackDevCountCB(void* handle, void* user, FUNTrackRecordCB callback) {
  return SetTrackCallback("WIROX_VTSetVTrackDevCountCB", handle, kFourth, user, Any(callback));
}

WIROX_API int WIROX_VTStartVehiTrack(void* handle, const char* idno, const void* begin, const void* end, int kind,
                                     int distance, int parking) {
  return Call(Enter("WIROX_VTStartVehiTrack", idno != nullptr ? idno : "", kind, distance, parking), [&] {
    if (idno == nullptr || begin == nullptr || end == nullptr || strnlen(idno, kMaxIdno + 1) > kMaxIdno ||
        distance < 0 || parking < 0) {
      return static_cast<int>(WIROX_ERR_ARGUMENT);
    }
    int result = EditChannel(handle, Family::Track, [&](Channel& channel) {
      TrackParams& params = ParamsOf<TrackParams>(channel);
      params.idno = idno;
      params.begin = SystemTimeText(begin);
      params.end = SystemTimeText(end);
      params.kind = kind;
      params.distance = distance;
      params.parking = parking;
      return WIROX_OK;
    });
    return result == WIROX_OK ? StartWithSession(handle, Family::Track) : result;
  });
}

WIROX_API int WIROX_VTStopVehiTrack(void* handle) {
  return Call(Enter("WIROX_VTStopVehiTrack"), [&] { return StopAndWait(handle, Family::Track); });
}

WIROX_API int WIROX_VTCloseVehiTrack(void* handle) {
  return Call(Enter("WIROX_VTCloseVehiTrack"), [&] { return CloseChannel(handle, Family::Track); });
}
