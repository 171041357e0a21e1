/*
 * Carries out one text command on the running sim and answers with a line of text. Run checks the
 * words and their ranges, then passes them to a helper that acts on the server, its wire damage
 * settings or the media server. A line that fits no command changes nothing and gets the usage
 * text.
 */
#include "SimControl.h"

#include <sstream>

#include "MediaServer.h"
#include "SimServer.h"

namespace qorvisim {

namespace {

constexpr const char* kUsage =
    "error: commands are \"alarms N TYPE\", \"media off\", \"media on\", \"device IDNO off\", \"device IDNO on\", "
    "\"garble RATES\" and \"truncate RATES\"";
constexpr int kMostAlarms = 1000000;

}  // namespace

std::string SimControl::Run(const std::string& line) {
  std::istringstream words(line);
  std::string command;
  words >> command;
  if (command == "alarms") {
    long count = 0;
    long type = 0;
    std::string rest;
    // The extraction into rest must fail, so a surplus word refuses the command: "alarms 5 2 x"
    // gets the usage text. The bounds also keep both casts to int lossless.
    if (words >> count >> type && !(words >> rest) && count > 0 && count <= kMostAlarms && type > 0 && type <= 0x7fff) {
      return Alarms(static_cast<int>(count), static_cast<int>(type));
    }
  } else if (command == "garble" || command == "truncate") {
    std::string rates;
    std::string rest;
    if (words >> rates && !(words >> rest)) return Damage(command, rates);
  } else if (command == "media") {
    std::string state;
    std::string rest;
    if (words >> state && !(words >> rest) && (state == "on" || state == "off")) return Media(state);
  } else if (command == "device") {
    std::string idno;
    std::string state;
    std::string rest;
    if (words >> idno >> state && !(words >> rest) && (state == "on" || state == "off")) return Device(idno, state);
  }
  return kUsage;
}

std::string SimControl::Alarms(int count, int type) {
  return "sent " + std::to_string(server_.AlarmBurst(count, type)) + " alarms of type " + std::to_string(type);
}

std::string SimControl::Device(const std::string& idno, const std::string& state) {
  if (!server_.SetOnline(idno, state == "on")) return "error: no vehicle has the device " + idno;
  return "device " + idno + " " + state;
}

std::string SimControl::Damage(const std::string& kind, const std::string& text) {
  // The damage object is held by shared pointer, so new rates reach its other holders too.
  const std::shared_ptr<WireDamage> damage = server_.Settings().damage;
  WireDamage::Rates rates{};
  if (!damage || !WireDamage::ParseRates(text, &rates)) return kUsage;
  if (kind == "garble") damage->SetGarble(rates);
  if (kind == "truncate") damage->SetTruncate(rates);
  return kind + " " + text;
}

std::string SimControl::Media(const std::string& state) {
  const bool on = state == "on";
  // Start and Stop run only on a change of state, so a repeated command leaves the media server
  // alone.
  if (on == mediaOn_) return "media already " + state;
  if (!on) {
    media_.Stop();
    mediaOn_ = false;
    return "media off";
  }
  std::string error;
  // A failed start leaves mediaOn_ false, so "media on" can be tried again.
  if (!media_.Start(&error)) return "error: " + error;
  mediaOn_ = true;
  return "media on, port " + std::to_string(media_.Port());
}

}  // namespace qorvisim
