#include "DevListElementReader.h"

CDevListElementReader::CDevListElementReader()
    : m_Allocator(m_Buffer, sizeof(m_Buffer)), m_StackAllocator(m_StackBuffer, sizeof(m_StackBuffer)) {}

const rapidjson::Value* CDevListElementReader::Read(const char* text, const CDevListScan::Span& span) {
  m_Allocator.Clear();
  m_StackAllocator.Clear();
  m_Document.Parse<rapidjson::kParseIterativeFlag>(text + span.offset, span.length);
  return m_Document.HasParseError() ? nullptr : &m_Document;
}
