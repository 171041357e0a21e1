#include "JsonHelpers.h"

#include <climits>
#include <cstring>
#include <exception>
#include <string>

namespace {

void CopyTerminated(const std::string& text, char* out, int size) {
  if (!out || size <= 0) return;
  const size_t count = std::min(text.size(), static_cast<size_t>(size - 1));
  std::memcpy(out, text.data(), count);
  out[count] = '\0';
}

const Json::Value* FindMember(const Json::Value& value, const char* name) {
  if (!name || !value.isObject()) return nullptr;
  return value.find(name, name + std::strlen(name));
}

}  // namespace

void JsonSetValue(Json::Value& value, const char* name, const Json::Value& member) { value[name] = member; }

void JsonSetString(Json::Value& value, const char* name, const char* text) {
  value[name] = Json::Value(text ? text : "");
}

void JsonSetInt(Json::Value& value, const char* name, int number) { value[name] = Json::Value(number); }

bool JsonGetInt(const Json::Value& value, const char* name, int* out) {
  const Json::Value* member = FindMember(value, name);
  if (!member || member->type() != Json::intValue) return false;
  const Json::Int64 number = member->asInt64();
  if (number < INT_MIN || number > INT_MAX) return false;
  *out = static_cast<int>(number);
  return true;
}

bool JsonGetString(const Json::Value& value, const char* name, char* out, int size) {
  const Json::Value* member = FindMember(value, name);
  if (!member || !member->isString()) return false;
  CopyTerminated(member->asString(), out, size);
  return true;
}

bool JsonGetArray(Json::Value& value, const char* name, Json::Value& out) {
  const Json::Value* found = FindMember(value, name);
  if (!found || !found->isArray()) return false;
  value[name].swap(out);
  return true;
}

bool JsonParse(const char* text, Json::Value& out) {
  if (!text || !*text) return false;
  // The reader throws on texts nested past its stack limit; outside text never
  // ends the process.
  try {
    Json::Reader reader;
    return reader.parse(text, text + std::strlen(text), out, true);
  } catch (const std::exception&) {
    return false;
  }
}

void JsonWriteToBuffer(const Json::Value& value, char* out, int size) {
  Json::FastWriter writer;
  CopyTerminated(writer.write(value), out, size);
}

void JsonWriteError(int code, char* out, int size) {
  Json::Value value(Json::objectValue);
  value["Error"] = code;
  JsonWriteToBuffer(value, out, size);
}

void JsonWriteResult(int code, char* out, int size) {
  Json::Value value(Json::objectValue);
  value["result"] = code;
  JsonWriteToBuffer(value, out, size);
}
