#include "WireDamage.h"

#include <cstdlib>
#include <sstream>

namespace qorvisim {
namespace {

constexpr const char* kChannelNames[WireDamage::kChannelCount] = {"session", "media", "web"};
// A garbled message has this many of its bytes overwritten at most.
constexpr int kMostGarbledBytes = 8;

bool ParseRate(const std::string& text, double* rate) {
  char* end = nullptr;
  *rate = std::strtod(text.c_str(), &end);
  return !text.empty() && end == text.c_str() + text.size() && *rate >= 0 && *rate <= 1;
}

}  // namespace

bool WireDamage::ParseRates(const std::string& text, Rates* rates) {
  rates->fill(0);
  if (text.find('=') == std::string::npos) {
    double rate = 0;
    if (!ParseRate(text, &rate)) return false;
    rates->fill(rate);
    return true;
  }
  std::stringstream items(text);
  std::string item;
  while (std::getline(items, item, ',')) {
    const size_t equals = item.find('=');
    if (equals == std::string::npos) return false;
    int channel = 0;
    while (channel < kChannelCount && item.compare(0, equals, kChannelNames[channel]) != 0) ++channel;
    if (channel == kChannelCount || !ParseRate(item.substr(equals + 1), &(*rates)[channel])) return false;
  }
  return true;
}

WireDamage::WireDamage(const Rates& garble, const Rates& truncate, uint32_t seed)
    : garble_(garble), truncate_(truncate), random_(seed) {}

void WireDamage::SetGarble(const Rates& rates) {
  std::lock_guard guard(lock_);
  garble_ = rates;
}

void WireDamage::SetTruncate(const Rates& rates) {
  std::lock_guard guard(lock_);
  truncate_ = rates;
}

bool WireDamage::Any(Channel channel) {
  std::lock_guard guard(lock_);
  return garble_[channel] > 0 || truncate_[channel] > 0;
}

WireDamage::Kind WireDamage::Next(Channel channel) {
  std::lock_guard guard(lock_);
  const double roll = std::uniform_real_distribution<double>(0, 1)(random_);
  if (roll < garble_[channel]) return kGarbled;
  if (roll < garble_[channel] + truncate_[channel]) return kTruncated;
  return kWhole;
}

void WireDamage::Apply(Kind kind, std::string& bytes) {
  if (kind == kWhole || bytes.empty()) return;
  std::lock_guard guard(lock_);
  if (kind == kTruncated) {
    if (bytes.size() > 1) bytes.resize(std::uniform_int_distribution<size_t>(1, bytes.size() - 1)(random_));
    return;
  }
  const int count = std::uniform_int_distribution<int>(1, kMostGarbledBytes)(random_);
  std::uniform_int_distribution<size_t> where(0, bytes.size() - 1);
  std::uniform_int_distribution<int> value(0, 255);
  for (int n = 0; n < count; ++n) bytes[where(random_)] = static_cast<char>(value(random_));
}

WireDamage::Kind WireDamage::Damage(Channel channel, std::string& bytes) {
  const Kind kind = Next(channel);
  Apply(kind, bytes);
  return kind;
}

}  // namespace qorvisim
