// A device-configuration plug-in of our own. Its parameter file is plain
// INI text ("[Section]" lines and "Key=Value" lines, CR LF); its page lists
// every key with an edit for the value. Enter in an edit moves on to the
// next one (through the host's message pre-translation).
// Built in forms:
//  - SAMPLE_FILE: the host downloads and uploads the file (the common plug-in);
//  - SAMPLE_DIRECT: the plug-in moves the file itself through the host's
//    callbacks and serves devices of protocol 2 and factory type 5 in mode 0;
//  - SAMPLE_BARE: nothing but MDVR_SetConfigFunction;
//  - SAMPLE_BROKEN: without MDVR_SetConfigFunction (a host refuses it).
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "DevCfgBuffer.h"
#include "PluginDeviceConfigEntity.h"

#define MDVR_API extern "C" __attribute__((visibility("default")))

namespace {

#ifndef SAMPLE_BROKEN
DevCfgTransparentCB g_transparent = nullptr;
DevCfgFileTransferCB g_transfer = nullptr;
void* g_user = nullptr;
#endif

#if defined(SAMPLE_FILE) || defined(SAMPLE_DIRECT)

constexpr int kPageWidth = 653;
constexpr int kPageHeight = 506;
constexpr int kRowHeight = 24;
constexpr int kLabelWidth = 200;
constexpr int kEditWidth = 260;
constexpr int kFirstEditId = 2000;

struct Entry {
  std::string section;
  std::string key;
  std::string value;
  HWND edit = nullptr;
};

char g_language[MAX_PATH] = {};
int g_channels = 0;
int g_devType = 0;
HWND g_page = nullptr;
std::vector<Entry> g_entries;
std::vector<std::string> g_lines;  // the file as read, for the lines that are not keys

std::string TrimLine(std::string line) {
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
  return line;
}

void ReadFile(const char* path) {
  g_entries.clear();
  g_lines.clear();
  std::ifstream in(path != nullptr ? path : "", std::ios::binary);
  std::string line, section;
  while (std::getline(in, line)) {
    line = TrimLine(line);
    g_lines.push_back(line);
    if (!line.empty() && line.front() == '[' && line.back() == ']') {
      section = line.substr(1, line.size() - 2);
      continue;
    }
    const size_t equal = line.find('=');
    if (equal == std::string::npos || equal == 0) continue;
    g_entries.push_back({section, line.substr(0, equal), line.substr(equal + 1), nullptr});
  }
}

std::string EditText(HWND edit) {
  WCHAR text[512] = {};
  GetWindowTextW(edit, text, 512);
  char narrow[1024] = {};
  WideCharToMultiByte(CP_ACP, 0, text, -1, narrow, sizeof(narrow), nullptr, nullptr);
  return narrow;
}

bool IsChinese() { return std::strstr(g_language, "chinese") != nullptr; }

std::wstring Widen(const std::string& text) {
  WCHAR wide[512] = {};
  MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, wide, 512);
  return wide;
}

void MakePage(HWND frame) {
  RECT area = {};
  GetClientRect(frame, &area);
  g_page = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 0, 0, area.right, area.bottom, frame, nullptr,
                           nullptr, nullptr);
  const HFONT font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  const wchar_t* heading = IsChinese() ? L"设备参数" : L"Device parameters";
  HWND title = CreateWindowExW(0, L"STATIC", heading, WS_CHILD | WS_VISIBLE, 10, 6, 400, 18, g_page, nullptr,
                               nullptr, nullptr);
  SendMessageW(title, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  int y = 30;
  for (size_t index = 0; index < g_entries.size(); ++index) {
    Entry& entry = g_entries[index];
    const std::wstring label = Widen(entry.section + " / " + entry.key);
    HWND name = CreateWindowExW(0, L"STATIC", label.c_str(), WS_CHILD | WS_VISIBLE | SS_RIGHT, 10, y + 3,
                                kLabelWidth, 18, g_page, nullptr, nullptr, nullptr);
    entry.edit = CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", Widen(entry.value).c_str(),
                                 WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, kLabelWidth + 20, y,
                                 kEditWidth, 20, g_page, reinterpret_cast<HMENU>(kFirstEditId + index), nullptr,
                                 nullptr);
    SendMessageW(name, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    SendMessageW(entry.edit, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    y += kRowHeight;
  }
}

bool AnyChanged() {
  for (const Entry& entry : g_entries) {
    if (entry.edit != nullptr && IsWindow(entry.edit) && EditText(entry.edit) != entry.value) return true;
  }
  return false;
}

// Writes the whole file with the edited values; the edits become the values.
int WriteFile(const char* path) {
  std::ostringstream text;
  std::string section;
  size_t next = 0;
  for (const std::string& line : g_lines) {
    const size_t equal = line.find('=');
    if (!line.empty() && line.front() == '[' && line.back() == ']') {
      text << line << "\r\n";
      continue;
    }
    if (equal == std::string::npos || equal == 0 || next >= g_entries.size()) {
      text << line << "\r\n";
      continue;
    }
    Entry& entry = g_entries[next++];
    if (entry.edit != nullptr && IsWindow(entry.edit)) entry.value = EditText(entry.edit);
    text << entry.key << '=' << entry.value << "\r\n";
  }
  std::ofstream out(path != nullptr ? path : "", std::ios::binary | std::ios::trunc);
  out << text.str();
  return out.good() ? 1 : 0;
}

#ifdef SAMPLE_DIRECT
// The page's text of the host's last answer, below the keys.
void ShowNote(const std::string& note) {
  if (g_page == nullptr) return;
  HWND line = GetDlgItem(g_page, 1999);
  if (line == nullptr) {
    line = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 10, kPageHeight - 120, 500, 18, g_page,
                           reinterpret_cast<HMENU>(1999), nullptr, nullptr);
  }
  SetWindowTextW(line, Widen(note).c_str());
}
#endif

#endif

}  // namespace

#ifndef SAMPLE_BROKEN
MDVR_API void WINAPI MDVR_SetConfigFunction(DevCfgTransparentCB transparent, DevCfgFileTransferCB transfer,
                                            void* user) {
  g_transparent = transparent;
  g_transfer = transfer;
  g_user = user;
}
#endif

#if defined(SAMPLE_FILE) || defined(SAMPLE_DIRECT)

MDVR_API int WINAPI MDVR_IsLoadConfigFile() {
#ifdef SAMPLE_FILE
  return 1;
#else
  return 0;
#endif
}

MDVR_API int WINAPI MDVR_GetDisplayWidth() { return kPageWidth; }
MDVR_API int WINAPI MDVR_GetDisplayHeight() { return kPageHeight; }

MDVR_API void WINAPI MDVR_SetLangPath(const char* folder) {
  std::snprintf(g_language, sizeof(g_language), "%s", folder != nullptr ? folder : "");
}

MDVR_API void WINAPI MDVR_SetDevChannelNum(int channels) { g_channels = channels; }
MDVR_API void WINAPI MDVR_SetDevType(int type) { g_devType = type; }

MDVR_API HWND WINAPI MDVR_DisplayConfig(HWND frame, const char* configFile) {
#ifdef SAMPLE_DIRECT
  // The plug-in reads the device's file itself, through the host.
  static char path[MAX_PATH] = {};
  WCHAR folder[MAX_PATH] = {};
  WCHAR name[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, folder);
  GetTempFileNameW(folder, L"cfgsample", 0, name);
  WideCharToMultiByte(CP_ACP, 0, name, -1, path, MAX_PATH, nullptr, nullptr);
  if (g_transfer != nullptr && g_transfer(0, path, g_user) != 0) configFile = path;
  ReadFile(configFile);
  DeleteFileW(name);
#else
  ReadFile(configFile);
#endif
  MakePage(frame);
  return g_page;
}

MDVR_API int WINAPI MDVR_DllPreTranslateMessage(MSG* msg) {
  if (msg == nullptr || msg->message != WM_KEYDOWN || msg->wParam != VK_RETURN) return 0;
  for (size_t index = 0; index < g_entries.size(); ++index) {
    if (g_entries[index].edit != msg->hwnd) continue;
    const Entry& next = g_entries[(index + 1) % g_entries.size()];
    SetFocus(next.edit);
    return 1;
  }
  return 0;
}

MDVR_API int WINAPI MDVR_ActivePage() { return g_page != nullptr && IsWindow(g_page) ? 1 : 0; }

MDVR_API int WINAPI MDVR_SaveLocalCfgFile(const char* file, int) { return AnyChanged() ? WriteFile(file) : 0; }

MDVR_API int WINAPI MDVR_SaveLocalCfgFileAll(const char* file, int) { return WriteFile(file); }

#ifdef SAMPLE_DIRECT
MDVR_API int WINAPI MDVR_IsEnableDll(int protocol, int factoryType, int mode) {
  return protocol == 2 && factoryType == 5 && mode == 0 ? 1 : 0;
}

// Test entry: asks the device one transparent command through the host and
// shows the answer on the page; writes the edited file back through the host.
MDVR_API int WINAPI SAMPLE_AskDevice(int command, const char* text, char* answer, int size) {
  if (g_transparent == nullptr) return 0;
  DevCfgBuffer request = {};
  DevCfgBuffer reply = {};
  request.nLength = static_cast<int32_t>(std::min<size_t>(std::strlen(text), DevCfgBuffer::kDataSize));
  std::memcpy(request.szData, text, static_cast<size_t>(request.nLength));
  const int done = g_transparent(command, &request, &reply, g_user);
  if (done == 0) return 0;
  const int length = std::max(0, std::min<int>(reply.nLength, size - 1));
  std::memcpy(answer, reply.szData, static_cast<size_t>(length));
  answer[length] = '\0';
  ShowNote(answer);
  return 1;
}

MDVR_API int WINAPI SAMPLE_WriteDevice(const char* path) {
  if (g_transfer == nullptr || !AnyChanged() || WriteFile(path) == 0) return 0;
  return g_transfer(1, path, g_user);
}
#endif

#endif
