// Small helpers over jsoncpp values: setting and reading typed members,
// parsing a text and writing {"Error": n} / {"result": n} into a buffer.
#pragma once

#include <json/json.h>

void JsonSetValue(Json::Value& value, const char* name, const Json::Value& member);
void JsonSetString(Json::Value& value, const char* name, const char* text);
void JsonSetInt(Json::Value& value, const char* name, int number);
bool JsonGetInt(const Json::Value& value, const char* name, int* out);
bool JsonGetString(const Json::Value& value, const char* name, char* out, int size);
bool JsonGetArray(Json::Value& value, const char* name, Json::Value& out);
bool JsonParse(const char* text, Json::Value& out);
void JsonWriteToBuffer(const Json::Value& value, char* out, int size);
void JsonWriteError(int code, char* out, int size);
void JsonWriteResult(int code, char* out, int size);
