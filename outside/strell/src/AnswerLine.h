// The media server's JSON lines (docs/wire.md).
#pragma once

#include <rapidjson/document.h>

#include <string>

namespace strell {

// Parses one line of the server into `doc`; false unless it is a JSON object.
// Parsed without recursion, so no nesting in a line can exhaust a worker's stack.
bool ParseAnswerLine(const std::string& line, rapidjson::Document* doc);

}  // namespace strell
