// User data: the device-fence and fuel-table downloads.
#include "ChannelCalls.h"
#include "TaskRequest.h"

using namespace wirox;

WIROX_API int WIROX_USROpenDevFence(void** handle) {
  return Scripted(Enter("WIROX_USROpenDevFence"), [&] { return OpenChannel(handle, Family::DevFence); });
}

WIROX_API int WIROX_USRSetDevFence(void* handle, void* user, FUNTypedDataCB callback) {
  return Scripted(Enter("WIROX_USRSetDevFence"),
                  [&] { return SetCallback(handle, Family::DevFence, kMain, user, Any(callback)); });
}

WIROX_API int WIROX_USRStartDevFence(void* handle) {
  return Scripted(Enter("WIROX_USRStartDevFence"),
                  [&] { return StartTaskSession(handle, Family::DevFence, "dev-fences"); });
}

WIROX_API int WIROX_USRStopDevFence(void* handle) {
  return Scripted(Enter("WIROX_USRStopDevFence"), [&] { return StopTaskSession(handle, Family::DevFence); });
}

WIROX_API int WIROX_USRCloseDevFence(void* handle) {
  return Scripted(Enter("WIROX_USRCloseDevFence"), [&] { return CloseTaskSession(handle, Family::DevFence); });
}

WIROX_API int WIROX_USROpenDevOliResistance(void** handle) {
  return Scripted(Enter("WIROX_USROpenDevOliResistance"), [&] { return OpenChannel(handle, Family::OilTable); });
}

WIROX_API int WIROX_USRSetDevOliResistanceCB(void* handle, void* user, FUNTypedDataCB callback) {
  return Scripted(Enter("WIROX_USRSetDevOliResistanceCB"),
                  [&] { return SetCallback(handle, Family::OilTable, kMain, user, Any(callback)); });
}

WIROX_API int WIROX_USRStartDevOliResistance(void* handle) {
  return Scripted(Enter("WIROX_USRStartDevOliResistance"),
                  [&] { return StartTaskSession(handle, Family::OilTable, "oil-tables"); });
}

WIROX_API int WIROX_USRStopDevOliResistance(void* handle) {
  return Scripted(Enter("WIROX_USRStopDevOliResistance"), [&] { return StopTaskSession(handle, Family::OilTable); });
}

WIROX_API int WIROX_USRCloseDevOliResistance(void* handle) {
  return Scripted(Enter("WIROX_USRCloseDevOliResistance"),
                  [&] { return CloseTaskSession(handle, Family::OilTable); });
}
