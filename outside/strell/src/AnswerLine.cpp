/*
 * Parses one line by its length and tells objects from everything else.
 */
#include "AnswerLine.h"

namespace strell {

bool ParseAnswerLine(const std::string& line, rapidjson::Document* doc) {
  doc->Parse<rapidjson::kParseIterativeFlag>(line.c_str(), line.size());
  return !doc->HasParseError() && doc->IsObject();
}

}  // namespace strell
