// Parsing of the server's JSON texts. Device names sometimes arrive with
// unescaped quotes or control characters; those texts get one repair of the
// first "devName" value and one more parse.
#pragma once

#include <rapidjson/document.h>

#include <cstddef>
#include <string>

// Parses `length` bytes of UTF-8 (a leading byte-order mark is skipped).
// True when the text parsed, at once or after one repair. Never throws.
bool ParseJsonWithRepair(const char* text, size_t length, rapidjson::Document& document);

// Rewrites the value of the first "devName" member in place: the characters
// after its ':' and before the next ',' become quotes, and everything between
// them that cannot stand in a JSON string becomes harmless. False when there is
// nothing to repair.
bool RepairJsonDevName(std::string& text);
