// Reads the group elements of a scanned device list one at a time into a
// small document whose memory, the parser's stack included, is kept from one
// element to the next. Device elements are read by CDevListVehicleReader,
// without a document.
#pragma once

#include <rapidjson/document.h>

#include "DevListScan.h"

class CDevListElementReader {
 public:
  CDevListElementReader();
  CDevListElementReader(const CDevListElementReader&) = delete;
  CDevListElementReader& operator=(const CDevListElementReader&) = delete;

  // Null when the element does not parse: the scan only passed over it.
  const rapidjson::Value* Read(const char* text, const CDevListScan::Span& span);

 private:
  using Pool = rapidjson::MemoryPoolAllocator<>;

  alignas(8) char m_Buffer[16384];
  alignas(8) char m_StackBuffer[4096];
  Pool m_Allocator;
  Pool m_StackAllocator;
  rapidjson::GenericDocument<rapidjson::UTF8<>, Pool, Pool> m_Document{&m_Allocator, 1024, &m_StackAllocator};
};
