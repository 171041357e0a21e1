// Damage qorvi-sim does on purpose to what it sends, so that a client can be
// seen to cope with malformed and cut-short messages: on each channel a
// message is garbled (a few of its bytes overwritten) or truncated (cut at a
// random point) with the rate given. One object serves every connection.
#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <random>
#include <string>

namespace qorvisim {

class WireDamage {
 public:
  // The session's messages once logged in (replies, pushes, lists), the media
  // server's answers and frames (live, playback, downloaded files), and the
  // plain web answers (addresses, upgrade files, alarm pages).
  enum Channel { kSession, kMedia, kWeb, kChannelCount };
  enum Kind { kWhole, kGarbled, kTruncated };
  using Rates = std::array<double, kChannelCount>;

  // "0.02" for every channel, or "session=0.05,media=0.01": rates from 0 to 1.
  // False on anything else.
  static bool ParseRates(const std::string& text, Rates* rates);

  WireDamage(const Rates& garble, const Rates& truncate, uint32_t seed);

  // New rates while the sim runs (its control channel).
  void SetGarble(const Rates& rates);
  void SetTruncate(const Rates& rates);
  bool Any(Channel channel);
  // What befalls the next message of `channel`.
  Kind Next(Channel channel);
  // Garbled bytes keep their length; a truncated message keeps at least one
  // byte and loses at least one.
  void Apply(Kind kind, std::string& bytes);
  // Next and Apply; returns what was done.
  Kind Damage(Channel channel, std::string& bytes);

 private:
  std::mutex lock_;
  Rates garble_;
  Rates truncate_;
  std::mt19937 random_;
};

}  // namespace qorvisim
