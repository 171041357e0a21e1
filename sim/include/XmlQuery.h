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
  std::string data;  // the push's "data" object, JSON
};

class XmlQuery {
 public:
  // The reply document for a request document; a refusal (400, 404) for a
  // request that does not parse or names an unknown action. Answers cover
  // the vehicles of `company` only (0: every company); `alarms` are those
  // the asking user may see.
  static std::string Answer(const std::string& request, const Fleet& fleet, int company,
                            const std::vector<SimAlarm>& alarms);
};

}  // namespace qorvisim
