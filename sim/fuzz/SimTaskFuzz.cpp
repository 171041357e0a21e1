// Task requests as qorvi-sim's task desk takes them: a frame whose header
// names the operation ("op") and whose body is the request (its parameter
// line, then its records), every record form malformed in its own way.
#include <cstddef>
#include <cstdint>

#include <string>

#include "Fleet.h"
#include "TaskDesk.h"
#include "WireFrame.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const qorvisim::Fleet fleet = qorvisim::Fleet::Generate(3, 1, "fuzz-password");
  std::string_view frame(reinterpret_cast<const char*>(data), size);
  rapidjson::Document header;
  std::string_view body;
  std::string error;
  if (!wiroxwire::WireFrame::Decode(frame, &header, &body, &error)) return 0;
  qorvisim::TaskDesk desk(fleet, 1);
  desk.Load("", &error);
  const std::string op(wiroxwire::WireFrame::String(header, "op"));
  // Twice: the second request meets the state the first one left.
  desk.Answer(op, body, "admin", 0);
  desk.Answer(op, body, "admin", static_cast<int>(wiroxwire::WireFrame::Int(header, "company")));
  return 0;
}
