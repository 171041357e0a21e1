// One pass over a JSON device list with the SAX reader, without a document:
// checks the root ("result" and "data"), reads each object of the "devices"
// array of "data" as the pass meets it, handing it to a listener, and notes
// where each element of the "groups" array lies in the text, so that those
// can be read one by one while the text lives. The text is whole, or still
// arriving, so that the devices are read while the rest comes.
#pragma once

#include <cstddef>
#include <vector>

#include "DevListVehicleReader.h"

class CDevListText;

class CDevListScan {
 public:
  // Where one element lies in the scanned text.
  struct Span {
    size_t offset;
    size_t length;
  };

  // Told of each object of the "devices" array as it is read, on the
  // scanning thread, before the scan knows whether the list is used or even
  // parses; `element` holds it until the next.
  class Listener {
   public:
    virtual void OnDeviceRead(const CDevListVehicleReader& element) = 0;

   protected:
    ~Listener() = default;
  };

  // False when the text does not parse. A text that parses but whose root
  // fails the "result" and "data" test scans as true and lists nothing.
  bool Scan(const char* text, size_t length, Listener& listener);
  // The same scan of a text that is still arriving, from `offset` on; the
  // spans count from the text's start.
  bool Scan(CDevListText& text, size_t offset, Listener& listener);

  // Of "data"'s first "devices" array: the elements that are objects, and
  // every element of any kind.
  size_t DeviceObjects() const { return m_nDeviceObjects; }
  size_t DeviceCount() const { return m_nDeviceCount; }
  const std::vector<Span>& Groups() const { return m_Groups; }

 private:
  template <class Stream>
  class Handler;

  template <class Stream>
  bool ScanStream(Stream& stream, Listener& listener);
  void Forget();

  CDevListVehicleReader m_Element;
  size_t m_nDeviceObjects = 0;
  size_t m_nDeviceCount = 0;
  std::vector<Span> m_Groups;
};
