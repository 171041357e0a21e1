// The packed 32-bit local date-time of GPS, alarm, track and media records.
#pragma once

#include <cstdint>

#pragma pack(push, 1)
struct tagPackedTime {
  uint32_t value;

  unsigned YearField() const { return value & 0x3Fu; }
  unsigned Month() const { return (value >> 6) & 0xFu; }
  unsigned Day() const { return (value >> 10) & 0x1Fu; }
  unsigned Hour() const { return (value >> 15) & 0x1Fu; }
  unsigned Minute() const { return (value >> 20) & 0x3Fu; }
  unsigned Second() const { return value >> 26; }

  // Each setter masks its field into place and leaves the neighbours alone.
  // (year - 2000) modulo 64: the unsigned wrap of earlier years keeps the modulo.
  void SetYear(unsigned year) { SetField(0, 0x3Fu, year - 2000u); }
  void SetMonth(unsigned month) { SetField(6, 0xFu, month); }
  void SetDay(unsigned day) { SetField(10, 0x1Fu, day); }
  void SetHour(unsigned hour) { SetField(15, 0x1Fu, hour); }
  void SetMinute(unsigned minute) { SetField(20, 0x3Fu, minute); }
  void SetSecond(unsigned second) { SetField(26, 0x3Fu, second); }

 private:
  void SetField(unsigned shift, uint32_t mask, unsigned field) {
    value = (value & ~(mask << shift)) | ((field & mask) << shift);
  }
};
#pragma pack(pop)
static_assert(sizeof(tagPackedTime) == 4, "tagPackedTime is one 32-bit word");

// Seconds since 1970 of the packed local time, for differences and ordering.
int PackedTimeToTime(const tagPackedTime& time);
