#include "AnsiTexts.h"

#include <windows.h>

#include <string>
#include <vector>

namespace wirox {

namespace {

std::string Utf8ToAnsi(const char* text, int length) {
  const int wideLength = MultiByteToWideChar(CP_UTF8, 0, text, length, nullptr, 0);
  if (wideLength <= 0) return std::string();
  std::wstring wide(static_cast<size_t>(wideLength), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text, length, wide.data(), wideLength);
  const int ansiLength = WideCharToMultiByte(CP_ACP, 0, wide.data(), wideLength, nullptr, 0, "?", nullptr);
  if (ansiLength <= 0) return std::string();
  std::string ansi(static_cast<size_t>(ansiLength), '\0');
  WideCharToMultiByte(CP_ACP, 0, wide.data(), wideLength, ansi.data(), ansiLength, "?", nullptr);
  return ansi;
}

}  // namespace

void AnsiTexts::Convert(rapidjson::Document* doc) {
  if (GetACP() == CP_UTF8) return;
  // An explicit stack: the server's documents may nest deeply.
  std::vector<rapidjson::Value*> pending{doc};
  while (!pending.empty()) {
    rapidjson::Value* value = pending.back();
    pending.pop_back();
    if (value->IsObject()) {
      const rapidjson::Value::ConstMemberIterator end = value->MemberEnd();
      for (auto member = value->MemberBegin(); member != end; ++member) {
        pending.push_back(&member->value);
      }
    } else if (value->IsArray()) {
      for (auto element = value->Begin(); element != value->End(); ++element) pending.push_back(element);
    } else if (value->IsString() && value->GetStringLength() > 0) {
      const std::string ansi = Utf8ToAnsi(value->GetString(), static_cast<int>(value->GetStringLength()));
      value->SetString(ansi.data(), static_cast<rapidjson::SizeType>(ansi.size()), doc->GetAllocator());
    }
  }
}

}  // namespace wirox
