// Text conversion helpers of the class library. CW2A/CA2W convert through a
// code page (the ANSI code page unless one is given, e.g. CP_UTF8). TCHAR is
// wide, so the T forms map onto them.
#pragma once

#include <windows.h>

#include <deque>
#include <string>

#ifndef CP_ACP
#define CP_ACP 0
#endif
#ifndef CP_UTF8
#define CP_UTF8 65001
#endif

class CW2A {
 public:
  explicit CW2A(LPCWSTR text, UINT codePage = CP_ACP);
  operator LPSTR() const { return const_cast<LPSTR>(m_text.c_str()); }

 private:
  std::string m_text;
};

class CA2W {
 public:
  explicit CA2W(LPCSTR text, UINT codePage = CP_ACP);
  operator LPWSTR() const { return const_cast<LPWSTR>(m_text.c_str()); }

 private:
  std::wstring m_text;
};

// Same-width "conversion": hands the text through.
class CW2W {
 public:
  explicit CW2W(LPCWSTR text, UINT = CP_ACP) : m_text(text) {}
  operator LPWSTR() const { return const_cast<LPWSTR>(m_text); }

 private:
  LPCWSTR m_text;
};

using CT2A = CW2A;
using CT2CA = CW2A;
using CA2T = CA2W;
using CA2CT = CA2W;
using CT2W = CW2W;
using CT2CW = CW2W;
using CW2T = CW2W;
using CW2CT = CW2W;

namespace qm {
// Storage for the USES_CONVERSION macros: the texts live until the end of
// the enclosing scope, as the stack copies of the original macros do.
class ConversionArena {
 public:
  LPSTR ToAnsi(LPCWSTR text);
  LPWSTR ToWide(LPCSTR text);

 private:
  std::deque<std::string> m_ansi;
  std::deque<std::wstring> m_wide;
};
}  // namespace qm

#define USES_CONVERSION qm::ConversionArena _qmConversionArena
#define T2A(text) _qmConversionArena.ToAnsi(text)
#define W2A(text) _qmConversionArena.ToAnsi(text)
#define T2CA(text) static_cast<LPCSTR>(_qmConversionArena.ToAnsi(text))
#define A2T(text) _qmConversionArena.ToWide(text)
#define A2W(text) _qmConversionArena.ToWide(text)
#define A2CT(text) static_cast<LPCWSTR>(_qmConversionArena.ToWide(text))
#define T2W(text) const_cast<LPWSTR>(static_cast<LPCWSTR>(text))
#define W2T(text) const_cast<LPWSTR>(static_cast<LPCWSTR>(text))
