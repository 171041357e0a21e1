#include "MapObjects.h"

#include <cmath>
#include <cwchar>
#include <cwctype>

namespace vuz {

uint32_t ParseColour(const std::wstring& text, uint32_t fallback) {
  std::wstring hex = text;
  if (!hex.empty() && hex[0] == L'#') hex.erase(0, 1);
  if (hex.size() != 6 && hex.size() != 8) return fallback;
  for (wchar_t c : hex) {
    if (!std::iswxdigit(c)) return fallback;
  }
  uint32_t value = static_cast<uint32_t>(std::wcstoul(hex.c_str(), nullptr, 16));
  if (hex.size() == 6) return 0xFF000000u | value;
  return (value >> 8) | ((value & 0xFFu) << 24);  // RRGGBBAA
}

bool ParseNumber(const wchar_t* text, double* value) {
  if (text == nullptr) return false;
  wchar_t* end = nullptr;
  double parsed = std::wcstod(text, &end);
  if (end == text) return false;
  while (*end != 0 && std::iswspace(*end)) ++end;
  if (*end != 0 || !std::isfinite(parsed)) return false;
  *value = parsed;
  return true;
}

bool ParseNumberList(const std::wstring& text, std::vector<double>* values) {
  values->clear();
  size_t start = 0;
  while (start <= text.size()) {
    size_t comma = text.find(L',', start);
    std::wstring item = text.substr(start, comma == std::wstring::npos ? std::wstring::npos : comma - start);
    double value = 0;
    if (!item.empty() || comma != std::wstring::npos) {
      if (!ParseNumber(item.c_str(), &value)) return false;
      values->push_back(value);
    }
    if (comma == std::wstring::npos) break;
    start = comma + 1;
  }
  return true;
}

const std::wstring& Vehicle::Status() const {
  static const std::wstring none;
  return tip_ ? tip_->status : none;
}

const PopupContent& Vehicle::Balloon() const {
  static const PopupContent none;
  return tip_ ? tip_->balloon : none;
}

void Vehicle::SetStatus(std::wstring_view status) {
  if (status.empty() && !tip_) return;
  TipToSet().status.assign(status);
  DropEmptyTip();
}

void Vehicle::SetBalloon(PopupContent balloon) {
  if (balloon.Empty() && !tip_) return;
  TipToSet().balloon = std::move(balloon);
  DropEmptyTip();
}

Vehicle::Tip& Vehicle::TipToSet() {
  if (!tip_) tip_ = std::make_unique<Tip>();
  return *tip_;
}

void Vehicle::DropEmptyTip() {
  if (tip_->status.empty() && tip_->balloon.Empty()) tip_.reset();
}

}  // namespace vuz
