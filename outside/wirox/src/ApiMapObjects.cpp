// Map objects, the user's map configuration and alarm shield, and the
// release of code-form requests.
#include <cstring>

#include "ChannelCalls.h"
#include "TaskRequest.h"

using namespace wirox;

namespace {

constexpr int kMaxObjects = 10000;
constexpr int kMaxPoints = 100000;

std::string Bytes(const void* data, size_t size) { return std::string(static_cast<const char*>(data), size); }

}  // namespace

// Releases a code-form request, or an offline query session after its end.
WIROX_API int WIROX_CMDReleaseHandle(void* request) {
  return Scripted(Enter("WIROX_CMDReleaseHandle"), [&] {
    if (CloseChannel(request, Family::MCRequest) == WIROX_OK) return int{WIROX_OK};
    if (CloseTaskSession(request, Family::OflTask) == WIROX_OK) return int{WIROX_OK};
    return CloseTaskSession(request, Family::OflFile);
  });
}

WIROX_API int WIROX_CMDAddMapMarkers(const WIROX_MAP_MARKER_ITEM* items, int count, void* user, FUNCmdMsgCB callback,
                                     void** request) {
  return Scripted(Enter("WIROX_CMDAddMapMarkers", count), [&] {
    if (items == nullptr || count < 1 || count > kMaxObjects || request == nullptr) return int{WIROX_ERR_ARGUMENT};
    std::string objects;
    for (int i = 0; i < count; ++i) {
      if (items[i].object == nullptr) return int{WIROX_ERR_ARGUMENT};
      int32_t points;
      std::memcpy(&points, static_cast<const char*>(items[i].object) + WIROX_MAP_OBJECT_FIXED_SIZE - 4, 4);
      if (points < 0 || points > kMaxPoints || (points > 0 && items[i].points == nullptr)) {
        return int{WIROX_ERR_ARGUMENT};
      }
      objects += Bytes(items[i].object, WIROX_MAP_OBJECT_FIXED_SIZE);
      if (points > 0) objects += Bytes(items[i].points, static_cast<size_t>(points) * 8);
    }
    return SendCodeTask("map-markers", TaskBody(wiroxwire::WireHeader("map-markers").Set("count", count), objects),
                        user, callback, request);
  });
}

WIROX_API int WIROX_CMDAddMapLine(const void* record, void* user, FUNCmdMsgCB callback, void** request) {
  return Scripted(Enter("WIROX_CMDAddMapLine"), [&] {
    if (record == nullptr || request == nullptr) return int{WIROX_ERR_ARGUMENT};
    return SendCodeTask("map-line",
                        TaskBody(wiroxwire::WireHeader("map-line"), Bytes(record, WIROX_MAP_LINE_RECORD_SIZE)), user,
                        callback, request);
  });
}

WIROX_API int WIROX_MCAddMapMarker(const void* record, void* user, FUNMCMsgCB callback, void** request) {
  return Scripted(Enter("WIROX_MCAddMapMarker"), [&] {
    if (record == nullptr || request == nullptr) return int{WIROX_ERR_ARGUMENT};
    return SendMessageTask("map-marker",
                           TaskBody(wiroxwire::WireHeader("map-marker"), Bytes(record, WIROX_MAP_MARKER_RECORD_SIZE)),
                           user, callback, request);
  });
}

WIROX_API int WIROX_MCDelMapMarker(int id, void* user, FUNMCMsgCB callback, void** request) {
  return Scripted(Enter("WIROX_MCDelMapMarker", id), [&] {
    if (request == nullptr) return int{WIROX_ERR_ARGUMENT};
    return SendMessageTask("del-map-marker", TaskBody(wiroxwire::WireHeader("del-map-marker").Set("id", id)), user,
                           callback, request);
  });
}

WIROX_API int WIROX_MCSetUsrMapConfig(const void* record, void* user, FUNMCMsgCB callback, void** request) {
  return Scripted(Enter("WIROX_MCSetUsrMapConfig"), [&] {
    if (record == nullptr || request == nullptr) return int{WIROX_ERR_ARGUMENT};
    return SendMessageTask(
        "user-map-config",
        TaskBody(wiroxwire::WireHeader("user-map-config"), Bytes(record, WIROX_USER_MAP_CONFIG_SIZE)), user,
        callback, request);
  });
}

WIROX_API int WIROX_MCSetUsrAlarmShield(const int* types, int count, void* user, FUNMCMsgCB callback,
                                        void** request) {
  return Scripted(Enter("WIROX_MCSetUsrAlarmShield", count), [&] {
    if (count < 0 || count > kMaxPoints || (types == nullptr && count > 0) || request == nullptr) {
      return int{WIROX_ERR_ARGUMENT};
    }
    const std::string list = count > 0 ? Bytes(types, static_cast<size_t>(count) * sizeof(int32_t)) : std::string();
    return SendMessageTask("alarm-shield", TaskBody(wiroxwire::WireHeader("alarm-shield").Set("count", count), list),
                           user, callback, request);
  });
}
