// Answers the XML queries that clients send as user-transparent data.
#pragma once

#include <string>
#include <vector>

#include "Fleet.h"

namespace qorvisim {

struct SimAlarm {
  std::string idno;
  std::string time;  // "yyyy-mm-dd hh:mm:ss"
  int type = 0;
  int info = 0;
  std::string guid;
};

class XmlQuery {
 public:
  // The reply document for a request document; a refusal (400, 404) for a
  // request that does not parse or names an unknown action.
  static std::string Answer(const std::string& request, const Fleet& fleet, const std::vector<SimAlarm>& alarms);
};

}  // namespace qorvisim
