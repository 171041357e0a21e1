// Settings of "config.ini" that tests change: the store's keys without a
// public setter, and a setting held for a scope.
#pragma once

#include "ConfigSelvoINI.h"

// Reaches the configuration store's keys that have no setter.
class ConfigSelvoINIPeer {
 public:
  static void SetConfigInt(const wchar_t* section, const wchar_t* key, int value) {
    CConfigSelvoINI::GetInstance()->SetConfigInt(section, key, value);
  }
};

namespace qt {

// A setting for the lifetime of the object, then its default.
class ConfigValue {
 public:
  ConfigValue(const wchar_t* section, const wchar_t* key, int value, int defaultValue)
      : section_(section), key_(key), default_(defaultValue) {
    ConfigSelvoINIPeer::SetConfigInt(section, key, value);
  }
  ~ConfigValue() { ConfigSelvoINIPeer::SetConfigInt(section_, key_, default_); }
  ConfigValue(const ConfigValue&) = delete;
  ConfigValue& operator=(const ConfigValue&) = delete;

 private:
  const wchar_t* section_;
  const wchar_t* key_;
  int default_;
};

}  // namespace qt
