// A small client page plug-in: its page is a static text filling the report
// pane, and it keeps a record of the host's calls that the tests read back.
// Built in three forms: complete, without its button exports, and without
// CP_Initialize (which a host must refuse).
#include <windows.h>

#include <cstring>
#include <cwchar>
#include <string>

#define CP_API extern "C" __attribute__((visibility("default")))

namespace {

std::string g_calls;
std::string g_language;
HWND g_page = nullptr;

void Record(const std::string& call) {
  g_calls += call;
  g_calls += '\n';
}

#ifdef SAMPLE_WITH_BUTTONS
void CopyText(WCHAR* buffer, int size, const WCHAR* text) {
  if (buffer == nullptr || size <= 0) return;
  wcsncpy(buffer, text, static_cast<size_t>(size) - 1);
  buffer[size - 1] = L'\0';
}

bool Chinese() { return g_language == "chinese"; }
#endif

const WCHAR* PageText() { return g_language == "chinese" ? L"样例报表页" : L"Sample report page"; }

}  // namespace

#ifndef SAMPLE_WITHOUT_INITIALIZE
CP_API int WINAPI CP_Initialize() {
  Record("CP_Initialize");
  return 0;
}
#endif

CP_API int WINAPI CP_UnInitialize() {
  Record("CP_UnInitialize");
  return 0;
}

CP_API int WINAPI CP_SetLangPath(const char* language) {
  g_language = language != nullptr ? language : "";
  Record("CP_SetLangPath " + g_language);
  return 0;
}

CP_API int WINAPI CP_SetMoudle(HMODULE module) {
  Record(module != nullptr ? "CP_SetMoudle" : "CP_SetMoudle null");
  return 0;
}

CP_API int WINAPI CP_SetURL(const WCHAR* url, int reserved) {
  Record("CP_SetURL " + std::to_string(url != nullptr && *url != 0) + " " + std::to_string(reserved));
  return 0;
}

CP_API int WINAPI CP_OpenHandle(HWND parent, int* page) {
  RECT area{};
  GetClientRect(parent, &area);
  g_page = CreateWindowExW(0, L"STATIC", PageText(), WS_CHILD | WS_VISIBLE | SS_CENTER | SS_CENTERIMAGE, 0, 0,
                           area.right, area.bottom, parent, nullptr, nullptr, nullptr);
  if (page != nullptr && g_page != nullptr) *page = 1;
  Record("CP_OpenHandle");
  return 0;
}

CP_API int WINAPI CP_MSG(int code, int reserved, void* data) {
  char text[64];
  snprintf(text, sizeof(text), "CP_MSG %#x %d %d", code, reserved, data != nullptr);
  Record(text);
  return 0;
}

// The list's records: 856 bytes each, the vehicle IDNO at byte 4.
CP_API int WINAPI CP_SetDevList(int page, const void* vehicles, int count) {
  std::string call = "CP_SetDevList " + std::to_string(page) + " " + std::to_string(count);
  const auto* bytes = static_cast<const char*>(vehicles);
  for (int i = 0; bytes != nullptr && i < count; ++i) call += " " + std::string(bytes + i * 856 + 4, strnlen(bytes + i * 856 + 4, 32));
  Record(call);
  return 0;
}

CP_API int WINAPI CP_MoveWnd(int page) {
  if (g_page != nullptr) {
    RECT area{};
    GetClientRect(GetParent(g_page), &area);
    MoveWindow(g_page, 0, 0, area.right, area.bottom, TRUE);
  }
  Record("CP_MoveWnd " + std::to_string(page));
  return 0;
}

#ifdef SAMPLE_WITH_BUTTONS
CP_API int WINAPI CP_GetPluginBtnCaption(WCHAR* buffer, int size) {
  CopyText(buffer, size, Chinese() ? L"样例报表" : L"Sample report");
  return 0;
}

CP_API int WINAPI CP_GetPluginBtnNormalImg(WCHAR* buffer, int size) {
  CopyText(buffer, size, L"plugin_sample_report.jpg");
  return 0;
}

CP_API int WINAPI CP_GetPluginBtnOverImg(WCHAR* buffer, int size) {
  CopyText(buffer, size, L"plugin_sample_report_over.jpg");
  return 0;
}
#endif

// The record of calls since the plug-in was loaded, one per line.
CP_API const char* SamplePageCalls() { return g_calls.c_str(); }
