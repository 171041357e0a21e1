// One pass over a JSON device list with the SAX reader, without a document:
// checks the root ("result" and "data") and notes where each element of the
// "devices" and "groups" arrays lies in the text, so that the elements can be
// read one by one, on any thread, while the text lives; or of a text that is
// still arriving, so that the elements can be read while the rest comes.
// The objects of "devices" are only passed over, following their strings and
// brackets to their end: the list parses when the scan passes and each of
// them parses on its own, as they are read.
#pragma once

#include <cstddef>
#include <vector>

class CDevListText;

class CDevListScan {
 public:
  // Where one element lies in the scanned text.
  struct Span {
    size_t offset;
    size_t length;
  };

  // Told of each element of the "devices" array as it is noted, on the
  // scanning thread, before the scan knows whether the list is used.
  class Listener {
   public:
    virtual void OnDeviceNoted(const Span& span) = 0;

   protected:
    ~Listener() = default;
  };

  // False when the text does not parse, the devices' objects aside. A text
  // that parses but whose root fails the "result" and "data" test scans as
  // true and lists nothing.
  bool Scan(const char* text, size_t length, Listener* listener = nullptr);
  // The same scan of a text that is still arriving, from `offset` on; the
  // spans count from the text's start.
  bool Scan(CDevListText& text, size_t offset, Listener* listener = nullptr);

  // The elements of "data"'s first "devices" array that are objects, in order,
  // and the array's element count (every kind of element).
  const std::vector<Span>& Devices() const { return m_Devices; }
  size_t DeviceCount() const { return m_nDeviceCount; }
  const std::vector<Span>& Groups() const { return m_Groups; }

 private:
  template <class Stream>
  class Handler;

  template <class Stream>
  bool ScanStream(Stream& stream, Listener* listener);
  void Forget();

  std::vector<Span> m_Devices;
  size_t m_nDeviceCount = 0;
  std::vector<Span> m_Groups;
  Listener* m_pListener = nullptr;
};
