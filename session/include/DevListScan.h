// One pass over a JSON device list with the SAX reader, without a document:
// checks the root ("result" and "data") and notes where each element of the
// "devices" and "groups" arrays lies in the text, so that the elements can be
// read one by one, on any thread, while the text lives.
#pragma once

#include <atomic>
#include <cstddef>
#include <vector>

class CDevListScan {
 public:
  // Where one element lies in the scanned text.
  struct Span {
    size_t offset;
    size_t length;
  };

  // False when the text does not parse. A text that parses but whose root
  // fails the "result" and "data" test scans as true and lists nothing.
  // `devicesNoted`, when given, follows the count of device elements noted
  // so far, for a thread that prepares for them while the scan goes on.
  bool Scan(const char* text, size_t length, std::atomic<size_t>* devicesNoted = nullptr);

  // The elements of "data"'s first "devices" array that are objects, in order,
  // and the array's element count (every kind of element).
  const std::vector<Span>& Devices() const { return m_Devices; }
  size_t DeviceCount() const { return m_nDeviceCount; }
  const std::vector<Span>& Groups() const { return m_Groups; }

 private:
  class Handler;

  std::vector<Span> m_Devices;
  size_t m_nDeviceCount = 0;
  std::vector<Span> m_Groups;
  std::atomic<size_t>* m_pDevicesNoted = nullptr;
};
