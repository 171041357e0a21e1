// The calls of the local recording library.
#include <algorithm>
#include <atomic>
#include <cwctype>
#include <memory>

#include "HandleTable.h"
#include "LocalSearch.h"
#include "ManageRecDialog.h"
#include "Recorder.h"
#include "Settings.h"
#include "qw/Paths.h"
#include "tapeli.h"

namespace tapeli {
namespace {

mediawire::HandleTable<Recorder>& Recorders() {
  static mediawire::HandleTable<Recorder> table;
  return table;
}

mediawire::HandleTable<LocalSearch>& Searches() {
  static mediawire::HandleTable<LocalSearch> table;
  return table;
}

std::atomic<bool> g_english{false};

std::string Narrow(const wchar_t* text) { return qw::WideToUtf8(text ? std::wstring(text) : std::wstring()); }

// A folder without a drive letter lies on drive C, as on the system it came from.
std::string RootFolder(const wchar_t* folder) {
  std::wstring path = folder ? folder : L"";
  if (path.empty()) path = L"\\lumbo\\";
  if (path[0] == L'\\' || path[0] == L'/') path = L"C:" + path;
  std::string native = qw::ToNativePath(path);
  while (native.size() > 1 && native.back() == '/') native.pop_back();
  return native;
}

}  // namespace
}  // namespace tapeli

using namespace tapeli;

TAPELI_API int TAPELI_Initialize(void*, const wchar_t* folder, int, int, int) {
  Settings settings = CurrentSettings();
  settings.rootFolder = RootFolder(folder);
  settings.initialized = true;
  SetSettings(settings);
  return TAPELI_OK;
}

TAPELI_API int TAPELI_SetLanguage(const wchar_t* language) {
  std::wstring name = language ? language : L"";
  for (auto& c : name) c = static_cast<wchar_t>(std::towlower(c));
  g_english = name.find(L"en") != std::wstring::npos;
  return TAPELI_OK;
}

TAPELI_API int TAPELI_SetDownloadFolder(const wchar_t* folder) {
  Settings settings = CurrentSettings();
  settings.downloadFolder = folder && *folder ? qw::ToNativePath(std::wstring(folder)) : std::string();
  while (settings.downloadFolder.size() > 1 && settings.downloadFolder.back() == '/') settings.downloadFolder.pop_back();
  SetSettings(settings);
  return TAPELI_OK;
}

TAPELI_API int TAPELI_UnInitialize(void) {
  Settings settings = CurrentSettings();
  settings.initialized = false;
  SetSettings(settings);
  return TAPELI_OK;
}

TAPELI_API int TAPELI_ManageRec(HWND parent, int*) { return RunManageRecDialog(parent, g_english) ? 0 : 1; }

TAPELI_API int TAPELI_OpenRecHandle(const wchar_t* devIdno, int devId, int deviceChannel, int, int* handle,
                                    int length) {
  if (!handle) return TAPELI_ERR;
  *handle = 0;
  if (!devIdno || !*devIdno || deviceChannel < 0 || length < 0) return TAPELI_ERR;
  // The IDNO names a folder: no separators or parent references in it.
  const std::string idno = Narrow(devIdno);
  if (idno.find_first_of("/\\") != std::string::npos || idno == "." || idno == "..") return TAPELI_ERR;
  *handle = Recorders().Add(std::make_shared<Recorder>(idno, devId, deviceChannel, length));
  return TAPELI_OK;
}

TAPELI_API int TAPELI_SetRecMsgCB(int handle, void* user, TAPELI_TaskMsgCB callback) {
  auto recorder = Recorders().Find(handle);
  if (!recorder) return TAPELI_ERR;
  recorder->SetCallback(callback, user);
  return TAPELI_OK;
}

TAPELI_API int TAPELI_SetOutputFormat(int handle, const char* format) {
  auto recorder = Recorders().Find(handle);
  return recorder && format && recorder->SetFormat(format) ? TAPELI_OK : TAPELI_ERR;
}

TAPELI_API int TAPELI_InputRecData(int handle, const char* data, int length, int frameType, int param4, int) {
  auto recorder = Recorders().Find(handle);
  return recorder && recorder->Input(data, length, frameType, param4) ? TAPELI_OK : TAPELI_ERR;
}

TAPELI_API int TAPELI_StopRec(int handle) {
  auto recorder = Recorders().Find(handle);
  if (!recorder) return TAPELI_ERR;
  recorder->Stop();
  return TAPELI_OK;
}

TAPELI_API int TAPELI_CloseRecHandle(int handle) {
  auto recorder = Recorders().Remove(handle);
  if (!recorder) return TAPELI_ERR;
  recorder->Stop();
  return TAPELI_OK;
}

TAPELI_API int TAPELI_GetFileName(int handle, wchar_t* buffer) {
  auto recorder = Recorders().Find(handle);
  if (!recorder || !buffer) return TAPELI_ERR;
  const std::wstring name = qw::Utf8ToWide(recorder->FileName());
  const size_t n = std::min<size_t>(name.size(), 259);
  name.copy(buffer, n);
  buffer[n] = L'\0';
  return TAPELI_OK;
}

TAPELI_API int TAPELI_OpenSearchHandle(int* handle) {
  if (!handle) return TAPELI_ERR;
  *handle = Searches().Add(std::make_shared<LocalSearch>());
  return TAPELI_OK;
}

TAPELI_API int TAPELI_SetSearchMsgCB(int handle, void* user, TAPELI_SearchMsgCB callback) {
  auto search = Searches().Find(handle);
  if (!search) return TAPELI_ERR;
  search->SetMessageCallback(callback, user);
  return TAPELI_OK;
}

TAPELI_API int TAPELI_SetSearchDataCB(int handle, void* user, TAPELI_SearchDataCB callback) {
  auto search = Searches().Find(handle);
  if (!search) return TAPELI_ERR;
  search->SetDataCallback(callback, user);
  return TAPELI_OK;
}

TAPELI_API int TAPELI_StartSearch(int handle, const wchar_t* devIdno, int channel, int recordType, int year, int month,
                                  int day, int beginSecond, int endSecond) {
  auto search = Searches().Find(handle);
  if (!search || !devIdno) return TAPELI_ERR;
  SearchQuery query{Narrow(devIdno), channel, recordType, year, month, day, beginSecond, endSecond};
  if (query.idno.find_first_of("/\\") != std::string::npos || query.idno == "..") return TAPELI_ERR;
  return search->Start(query) ? TAPELI_OK : TAPELI_ERR;
}

TAPELI_API int TAPELI_StopSearch(int handle) {
  auto search = Searches().Find(handle);
  if (!search) return TAPELI_ERR;
  search->Stop();
  return TAPELI_OK;
}

TAPELI_API int TAPELI_CloseSearchHandle(int handle) {
  auto search = Searches().Remove(handle);
  if (!search) return TAPELI_ERR;
  search->Stop();
  return TAPELI_OK;
}
