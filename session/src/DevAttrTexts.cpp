#include "DevAttrTexts.h"

#include <cstring>
#include <new>
#include <string>

#include "FieldText.h"
#include "GpsJsonReaders.h"
#include "VMgrVehicle.h"
#include "VehicleTextKey.h"

CDevAttrTexts::~CDevAttrTexts() { Finish(); }

void CDevAttrTexts::Apply(const char* text, size_t length) {
  Finish();
  if (length < kOwnThreadTextBytes) return SetTexts(text, length);
  std::lock_guard<std::mutex> lock(m_Mutex);
  try {
    m_Text.assign(text, length);
  } catch (const std::bad_alloc&) {
    return SetTexts(text, length);
  }
  m_hThread = CreateThread(nullptr, 0, Run, this, 0, nullptr);
  if (m_hThread == nullptr) SetTexts(m_Text.data(), m_Text.size());
}

void CDevAttrTexts::Finish() {
  std::lock_guard<std::mutex> lock(m_Mutex);
  if (m_hThread == nullptr) return;
  WaitForSingleObject(m_hThread, INFINITE);
  CloseHandle(m_hThread);
  m_hThread = nullptr;
  m_Text = std::string();
}

DWORD WINAPI CDevAttrTexts::Run(LPVOID parameter) {
  const auto* texts = static_cast<const CDevAttrTexts*>(parameter);
  SetTexts(texts->m_Text.data(), texts->m_Text.size());
  return 0;
}

void CDevAttrTexts::SetTexts(const char* text, size_t length) {
  rapidjson::Document document;
  if (!ParseJsonWithRepair(text, length, document) || !document.IsObject()) return;
  const rapidjson::Value& reply = document;
  auto result = reply.FindMember("result");
  auto data = reply.FindMember("data");
  if (result == reply.MemberEnd() || data == reply.MemberEnd()) return;
  if (result->value.IsInt() && result->value.GetInt() != 0) return;
  if (!data->value.IsArray()) return;
  for (const rapidjson::Value& element : data->value.GetArray()) {
    if (!element.IsObject() || !element.HasMember("DevIDNO")) continue;
    const std::string idno = gpsjson::Text(element, "DevIDNO");
    CVehicleBase* vehicle = CVMgrVehicle::GetInstance()->FindByIdno(idno.c_str());
    if (vehicle == nullptr) continue;
    for (const auto& member : element.GetObject()) {
      // A name is read up to its first zero byte, as a C string is.
      const char* name = member.name.GetString();
      const int key = VehicleTextKeyFromName({name, strnlen(name, member.name.GetStringLength())});
      if (key == -1) continue;
      const rapidjson::Value& value = member.value;
      vehicle->SetTextById(key, value.IsString() ? Utf8FieldText(value.GetString(), value.GetStringLength()) : CString());
    }
  }
}
