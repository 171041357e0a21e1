// The commands a running qorvi-sim takes on its control channel, one a line:
//   alarms N TYPE   N alarms of TYPE at once, one per vehicle in fleet order
//   media off       the media side drops every stream and stops listening
//   media on        the media side listens again on its port
//   device IDNO off the vehicle of the device goes offline, all its devices
//   device IDNO on  it comes back as its movement says
//   garble RATES    garbles that share of the messages sent (as --garble)
//   truncate RATES  cuts that share of the messages short (as --truncate)
// Each command gets one answer line.
#pragma once

#include <string>

namespace qorvisim {

class MediaServer;
class SimServer;

class SimControl {
 public:
  SimControl(SimServer& server, MediaServer& media) : server_(server), media_(media) {}

  std::string Run(const std::string& line);

 private:
  std::string Alarms(int count, int type);
  std::string Media(const std::string& state);
  std::string Device(const std::string& idno, const std::string& state);
  std::string Damage(const std::string& kind, const std::string& text);

  SimServer& server_;
  MediaServer& media_;
  bool mediaOn_ = true;
};

}  // namespace qorvisim
