#include "atlconv.h"

#include "qw/Format.h"

#include <cstring>

CW2A::CW2A(LPCWSTR text, UINT codePage) {
  if (text) m_text = qw::WideToMultiByteText(codePage, text, std::wcslen(text));
}

CA2W::CA2W(LPCSTR text, UINT codePage) {
  if (text) m_text = qw::MultiByteToWideText(codePage, text, std::strlen(text));
}

namespace qm {

LPSTR ConversionArena::ToAnsi(LPCWSTR text) {
  if (text == nullptr) return nullptr;
  m_ansi.emplace_back(static_cast<LPSTR>(CW2A(text)));
  return m_ansi.back().data();
}

LPWSTR ConversionArena::ToWide(LPCSTR text) {
  if (text == nullptr) return nullptr;
  m_wide.emplace_back(static_cast<LPWSTR>(CA2W(text)));
  return m_wide.back().data();
}

}  // namespace qm
