// The parsers of what the server and its files send, chosen by the first byte:
// the JSON status reply and the other JSON readers, XML record sets, fence
// coordinate texts, micro-degree texts, language format texts and sealed
// secrets from the settings file.
#include <cstdint>
#include <string>
#include <vector>

#include <tinyxml.h>

#include "FuzzScratch.h"
#include "JsonHelpers.h"
#include "JsonVehicleState.h"
#include "LangFormat.h"
#include "PictureHelpers.h"
#include "SecretCipher.h"
#include "UnitText.h"
#include "xtTable.h"

namespace {

std::string TextOf(const uint8_t* data, size_t size) { return std::string(reinterpret_cast<const char*>(data), size); }

std::wstring WideOf(const uint8_t* data, size_t size) {
  std::wstring text;
  for (size_t i = 0; i + 1 < size; i += 2) text.push_back(static_cast<wchar_t>(data[i] | data[i + 1] << 8));
  return text;
}

void ReadStatusElements(const rapidjson::Value& value) {
  _GPSVehicleGps gps = {};
  if (value.IsArray()) {
    for (const rapidjson::Value& element : value.GetArray()) ReadJsonVehicleStates(element, &gps);
  } else if (value.IsObject()) {
    ReadJsonVehicleStates(value, &gps);
    for (auto member = value.MemberBegin(); member != value.MemberEnd(); ++member) {
      if (member->value.IsArray()) ReadStatusElements(member->value);
    }
  }
}

void ReadStatusReply(const uint8_t* data, size_t size) {
  rapidjson::Document document;
  if (ParseJsonText(reinterpret_cast<const char*>(data), size, document)) ReadStatusElements(document);
}

void ReadJsonReply(const uint8_t* data, size_t size) {
  const std::string text = TextOf(data, size);
  Json::Value value;
  if (!JsonParse(text.c_str(), value)) return;
  int number = 0;
  char buffer[64];
  JsonGetInt(value, "result", &number);
  JsonGetString(value, "name", buffer, sizeof(buffer));
  Json::Value list;
  JsonGetArray(value, "infos", list);
}

void ReadRecordSets(const uint8_t* data, size_t size) {
  TiXmlDocument document;
  xtTable::ParseText(document, TextOf(data, size));
  for (const TiXmlElement* recordset = document.RootElement(); recordset; recordset = recordset->NextSiblingElement()) {
    xtTable table(recordset);
    for (; !table.IsEof(); table.MoveNext()) {
      for (const std::wstring& name : table.FieldNames()) {
        table.GetFieldValue(name, L"");
        table.GetFieldInt(name, 0);
      }
    }
  }
}

// "x1,x2,...;y1,y2,..." as the fence texts of a rectangle or polygon.
void ReadFenceCoordinates(const uint8_t* data, size_t size) {
  const std::wstring text = WideOf(data, size);
  std::vector<std::wstring> lists[2];
  int list = 0;
  lists[0].emplace_back();
  for (wchar_t c : text) {
    if (c == L';' && list == 0) {
      list = 1;
      lists[1].emplace_back();
    } else if (c == L',') {
      lists[list].emplace_back();
    } else {
      lists[list].back().push_back(c);
    }
  }
  std::vector<tagPointD> points;
  MakeRectOrPolygonPoints(lists[0], lists[1], points);
  const std::string narrow = TextOf(data, size);
  ParseMicroDegrees(narrow.c_str());
}

void CheckFormat(const uint8_t* data, size_t size) {
  CString conversions;
  GetFormatConversions(WideOf(data, size).c_str(), conversions);
}

void OpenSealedSecret(const uint8_t* data, size_t size) {
  static const std::string key = FuzzScratch::Path("secret.key");
  static const std::wstring keyPath(key.begin(), key.end());
  static const bool keyMade = [] {
    std::wstring sealed;
    return CSecretCipher(keyPath).Seal(L"secret", sealed);
  }();
  (void)keyMade;
  std::wstring text = L"ENC1:";
  for (size_t i = 0; i < size; ++i) text.push_back(static_cast<wchar_t>(data[i]));
  std::wstring plain;
  CSecretCipher(keyPath).Open(text, plain);
  CSecretCipher(keyPath).Open(WideOf(data, size), plain);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzScratch::UseAsHome();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t* rest = data + 1;
  const size_t restSize = size - 1;
  switch (data[0] % 6) {
    case 0:
      ReadStatusReply(rest, restSize);
      break;
    case 1:
      ReadJsonReply(rest, restSize);
      break;
    case 2:
      ReadRecordSets(rest, restSize);
      break;
    case 3:
      ReadFenceCoordinates(rest, restSize);
      break;
    case 4:
      CheckFormat(rest, restSize);
      break;
    default:
      OpenSealedSecret(rest, restSize);
      break;
  }
  return 0;
}
