#include "TomtomMapPage.h"

#include <windows.h>

#include <utility>

#include "ConfigSelvoINI.h"
#include "LogUtility.h"
#include "MgrConfig.h"
#include "StringHelpers.h"
#include "TextHelpers.h"

namespace {

const wchar_t kTemplate[] = L"Map\\newtomtom\\aerloSa.html.template";
const wchar_t kPageFolder[] = L"\\Map\\newtomtom";
const wchar_t kPage[] = L"\\aerloSa.html";

std::string ReadFileUpToZero(const CString& path) {
  std::string text;
  HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return text;
  char buffer[4096];
  DWORD read = 0;
  while (ReadFile(file, buffer, sizeof(buffer), &read, nullptr) && read > 0) text.append(buffer, read);
  CloseHandle(file);
  const size_t zero = text.find('\0');
  if (zero != std::string::npos) text.resize(zero);
  return text;
}

std::string HtmlEscaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c; break;
    }
  }
  return out;
}

}  // namespace

std::string FillTomtomTemplate(std::string text) {
  CConfigSelvoINI* config = CConfigSelvoINI::GetInstance();
  const std::pair<const char*, CString> values[] = {
      {"[TOMTOM_URL]", config->GetMapTomtomServerurl()},
      {"[TOMTOM_KEY]", config->GetMapTomtomKey()},
      {"[TOMTOM_URL_1]", config->GetMapTomtomAerialServerurl1()},
      {"[TOMTOM_KEY_1]", config->GetMapTomtomAerialApikey1()},
      {"[TOMTOM_URL_2]", config->GetMapTomtomAerialServerurl2()},
      {"[TOMTOM_KEY_2]", config->GetMapTomtomAerialApikey2()},
  };
  for (const auto& [placeholder, value] : values) {
    const CStringA ansi = CStringWToA(value);
    xReplaceAll(text, placeholder, HtmlEscaped(static_cast<const char*>(ansi)));
  }
  return text;
}

CString GetTomtomMapPagePath() {
  return CMgrConfig::GetInstance()->GetAppDataFolder() + kPageFolder + kPage;
}

void WriteTomtomMapPage() {
  const std::string page = FillTomtomTemplate(ReadFileUpToZero(CString(GetModuleFolder()) + kTemplate));
  CreateDirectoryTree(CMgrConfig::GetInstance()->GetAppDataFolder() + kPageFolder);
  HANDLE file = CreateFileW(GetTomtomMapPagePath(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                            nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(file, page.data(), static_cast<DWORD>(page.size()), &written, nullptr);
  CloseHandle(file);
}
