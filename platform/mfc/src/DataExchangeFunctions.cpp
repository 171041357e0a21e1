#include "DataExchangeFunctions.h"

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cwchar>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

#include "WinApp.h"
#include "Wnd.h"
#include "win/ctl/datetime.h"

namespace {

// ---- Text of a control -------------------------------------------------------------

CString WindowText(HWND hwnd) {
  const int length = ::GetWindowTextLengthW(hwnd);
  std::vector<wchar_t> buffer(static_cast<size_t>(length) + 1, L'\0');
  ::GetWindowTextW(hwnd, buffer.data(), length + 1);
  return CString(buffer.data());
}

// Sets the text only when it differs, so loading does not move an unchanged edit's caret.
void SetWindowTextIfChanged(HWND hwnd, LPCTSTR text) {
  if (WindowText(hwnd) != text) ::SetWindowTextW(hwnd, text);
}

// ---- Messages ------------------------------------------------------------------------

// `prompt` with %1 and %2 replaced by the arguments.
CString FormatPrompt(LPCTSTR prompt, const CString& first, const CString& second = CString()) {
  std::wstring text;
  for (const wchar_t* p = prompt; *p; ++p) {
    if (p[0] == L'%' && (p[1] == L'1' || p[1] == L'2')) {
      text += (p[1] == L'1' ? first : second).GetString();
      ++p;
    } else {
      text += *p;
    }
  }
  return CString(text.c_str());
}

[[noreturn]] void FailWith(CDataExchange* pDX, const CString& message) {
  AfxMessageBox(message.GetString(), MB_OK | MB_ICONEXCLAMATION);
  pDX->Fail();
}

template <typename Number>
CString NumberText(Number value) {
  if constexpr (std::is_floating_point_v<Number>) {
    wchar_t buffer[64];
    const int digits = std::is_same_v<Number, float> ? FLT_DIG : DBL_DIG;
    std::swprintf(buffer, 64, L"%.*g", digits, static_cast<double>(value));
    return CString(buffer);
  } else if constexpr (std::is_signed_v<Number>) {
    return CString(std::to_wstring(static_cast<long long>(value)).c_str());
  } else {
    return CString(std::to_wstring(static_cast<unsigned long long>(value)).c_str());
  }
}

// ---- Parsing numbers ---------------------------------------------------------------------

// The text without the blanks around it.
std::wstring Trimmed(const CString& text) {
  std::wstring value(text.GetString());
  const size_t first = value.find_first_not_of(L" \t\r\n");
  if (first == std::wstring::npos) return {};
  const size_t last = value.find_last_not_of(L" \t\r\n");
  return value.substr(first, last - first + 1);
}

// A whole decimal integer (optional sign) within [minValue, maxValue];
// anything else, an overflow included, is refused.
bool ParseInteger(const CString& text, bool allowMinus, long long minValue, unsigned long long maxValue,
                  long long* signedOut, unsigned long long* unsignedOut) {
  const std::wstring value = Trimmed(text);
  if (value.empty()) return false;
  const bool negative = value[0] == L'-';
  const size_t digitsStart = (value[0] == L'-' || value[0] == L'+') ? 1 : 0;
  if (digitsStart == value.size() || (negative && !allowMinus)) return false;
  for (size_t i = digitsStart; i < value.size(); ++i) {
    if (value[i] < L'0' || value[i] > L'9') return false;
  }
  errno = 0;
  if (negative) {
    const long long parsed = std::wcstoll(value.c_str(), nullptr, 10);
    if (errno == ERANGE || parsed < minValue) return false;
    *signedOut = parsed;
    *unsignedOut = 0;
    return true;
  }
  const unsigned long long parsed = std::wcstoull(value.c_str() + digitsStart, nullptr, 10);
  if (errno == ERANGE || parsed > maxValue) return false;
  *unsignedOut = parsed;
  *signedOut = static_cast<long long>(parsed);
  return true;
}

bool ParseReal(const CString& text, double* out) {
  const std::wstring value = Trimmed(text);
  if (value.empty()) return false;
  wchar_t* end = nullptr;
  errno = 0;
  const double parsed = std::wcstod(value.c_str(), &end);
  if (end != value.c_str() + value.size() || errno == ERANGE || !std::isfinite(parsed)) return false;
  *out = parsed;
  return true;
}

// ---- The exchange of one integer ------------------------------------------------------------

template <typename Number>
void ExchangeInteger(CDataExchange* pDX, int nIDC, Number& value, LPCTSTR failurePrompt) {
  HWND control = pDX->PrepareEditCtrl(nIDC);
  if (control == nullptr) return;
  if (!pDX->m_bSaveAndValidate) {
    SetWindowTextIfChanged(control, NumberText(value).GetString());
    return;
  }
  using Limits = std::numeric_limits<Number>;
  long long asSigned = 0;
  unsigned long long asUnsigned = 0;
  if (!ParseInteger(WindowText(control), Limits::is_signed, static_cast<long long>(Limits::min()),
                    static_cast<unsigned long long>(Limits::max()), &asSigned, &asUnsigned)) {
    FailWith(pDX, failurePrompt);
  }
  value = Limits::is_signed ? static_cast<Number>(asSigned) : static_cast<Number>(asUnsigned);
}

template <typename Real>
void ExchangeReal(CDataExchange* pDX, int nIDC, Real& value) {
  HWND control = pDX->PrepareEditCtrl(nIDC);
  if (control == nullptr) return;
  if (!pDX->m_bSaveAndValidate) {
    SetWindowTextIfChanged(control, NumberText(value).GetString());
    return;
  }
  double parsed = 0;
  if (!ParseReal(WindowText(control), &parsed) || std::fabs(parsed) > std::numeric_limits<Real>::max()) {
    FailWith(pDX, AFX_IDP_PARSE_REAL);
  }
  value = static_cast<Real>(parsed);
}

// ---- Ranges ----------------------------------------------------------------------------------

template <typename Number>
void CheckRange(CDataExchange* pDX, Number value, Number minVal, Number maxVal, LPCTSTR prompt) {
  if (!pDX->m_bSaveAndValidate || (minVal <= value && value <= maxVal)) return;
  FailWith(pDX, FormatPrompt(prompt, NumberText(minVal), NumberText(maxVal)));
}

// The radio buttons of the group that starts at `first`.
std::vector<HWND> RadioGroup(HWND first) {
  std::vector<HWND> buttons;
  HWND control = first;
  do {
    if (::SendMessageW(control, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON) buttons.push_back(control);
    control = ::GetWindow(control, GW_HWNDNEXT);
  } while (control && !(::GetWindowLongW(control, GWL_STYLE) & WS_GROUP));
  return buttons;
}

}  // namespace

// ---- Edit controls ----------------------------------------------------------------------------

void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, CString& value) {
  HWND control = pDX->PrepareEditCtrl(nIDC);
  if (control == nullptr) return;
  if (pDX->m_bSaveAndValidate) {
    value = WindowText(control);
  } else {
    SetWindowTextIfChanged(control, value.GetString());
  }
}

void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, int& value) { ExchangeInteger(pDX, nIDC, value, AFX_IDP_PARSE_INT); }

void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, UINT& value) {
  ExchangeInteger(pDX, nIDC, value, AFX_IDP_PARSE_UINT);
}

void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, long& value) {
  ExchangeInteger(pDX, nIDC, value, AFX_IDP_PARSE_INT);
}

void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, short& value) {
  ExchangeInteger(pDX, nIDC, value, AFX_IDP_PARSE_INT);
}

void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, BYTE& value) {
  ExchangeInteger(pDX, nIDC, value, AFX_IDP_PARSE_BYTE);
}

void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, float& value) { ExchangeReal(pDX, nIDC, value); }

void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, double& value) { ExchangeReal(pDX, nIDC, value); }

// ---- Buttons ------------------------------------------------------------------------------------

void AFXAPI DDX_Check(CDataExchange* pDX, int nIDC, int& value) {
  HWND control = pDX->PrepareCtrl(nIDC);
  if (control == nullptr) return;
  if (pDX->m_bSaveAndValidate) {
    value = static_cast<int>(::SendMessageW(control, BM_GETCHECK, 0, 0));
  } else {
    const int state = value >= BST_UNCHECKED && value <= BST_INDETERMINATE ? value : BST_UNCHECKED;
    ::SendMessageW(control, BM_SETCHECK, static_cast<WPARAM>(state), 0);
  }
}

void AFXAPI DDX_Radio(CDataExchange* pDX, int nIDC, int& value) {
  HWND first = pDX->PrepareCtrl(nIDC);
  if (first == nullptr) return;
  const std::vector<HWND> buttons = RadioGroup(first);
  if (pDX->m_bSaveAndValidate) value = -1;
  for (size_t index = 0; index < buttons.size(); ++index) {
    const int position = static_cast<int>(index);
    if (pDX->m_bSaveAndValidate) {
      if (::SendMessageW(buttons[index], BM_GETCHECK, 0, 0) == BST_CHECKED && value < 0) value = position;
    } else {
      ::SendMessageW(buttons[index], BM_SETCHECK, position == value ? BST_CHECKED : BST_UNCHECKED, 0);
    }
  }
}

// ---- Lists ------------------------------------------------------------------------------------------

void AFXAPI DDX_CBIndex(CDataExchange* pDX, int nIDC, int& index) {
  HWND control = pDX->PrepareCtrl(nIDC);
  if (control == nullptr) return;
  if (pDX->m_bSaveAndValidate) {
    index = static_cast<int>(::SendMessageW(control, CB_GETCURSEL, 0, 0));
  } else {
    ::SendMessageW(control, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  }
}

void AFXAPI DDX_LBIndex(CDataExchange* pDX, int nIDC, int& index) {
  HWND control = pDX->PrepareCtrl(nIDC);
  if (control == nullptr) return;
  if (pDX->m_bSaveAndValidate) {
    index = static_cast<int>(::SendMessageW(control, LB_GETCURSEL, 0, 0));
  } else {
    ::SendMessageW(control, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
  }
}

void AFXAPI DDX_CBString(CDataExchange* pDX, int nIDC, CString& value) {
  HWND control = pDX->PrepareCtrl(nIDC);
  if (control == nullptr) return;
  const bool dropList = (::GetWindowLongW(control, GWL_STYLE) & 0x3) == CBS_DROPDOWNLIST;
  if (!pDX->m_bSaveAndValidate) {
    const LRESULT found = ::SendMessageW(control, CB_SELECTSTRING, static_cast<WPARAM>(-1),
                                         reinterpret_cast<LPARAM>(value.GetString()));
    if (found == CB_ERR && !dropList) ::SetWindowTextW(control, value.GetString());
    return;
  }
  value = WindowText(control);
  if (!value.IsEmpty()) return;
  // A list without an edit part may not report the selection as its text.
  const LRESULT selected = ::SendMessageW(control, CB_GETCURSEL, 0, 0);
  if (selected == CB_ERR) return;
  const LRESULT length = ::SendMessageW(control, CB_GETLBTEXTLEN, static_cast<WPARAM>(selected), 0);
  if (length <= 0) return;
  std::vector<wchar_t> buffer(static_cast<size_t>(length) + 1, L'\0');
  ::SendMessageW(control, CB_GETLBTEXT, static_cast<WPARAM>(selected), reinterpret_cast<LPARAM>(buffer.data()));
  value = buffer.data();
}

// ---- Date and time pickers --------------------------------------------------------------------------

void AFXAPI DDX_DateTimeCtrl(CDataExchange* pDX, int nIDC, CTime& value) {
  HWND control = pDX->PrepareCtrl(nIDC);
  if (control == nullptr) return;
  SYSTEMTIME time{};
  if (pDX->m_bSaveAndValidate) {
    if (::SendMessageW(control, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&time)) == GDT_VALID) {
      value = CTime(time);
    }
  } else if (value.GetAsSystemTime(time)) {
    ::SendMessageW(control, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&time));
  }
}

void AFXAPI DDX_DateTimeCtrl(CDataExchange* pDX, int nIDC, COleDateTime& value) {
  HWND control = pDX->PrepareCtrl(nIDC);
  if (control == nullptr) return;
  SYSTEMTIME time{};
  if (pDX->m_bSaveAndValidate) {
    const LRESULT result = ::SendMessageW(control, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&time));
    if (result == GDT_VALID) {
      value = COleDateTime(time);
    } else if (result == GDT_NONE) {
      value.SetStatus(COleDateTime::null);
    }
    return;
  }
  if (value.GetStatus() == COleDateTime::null) {
    ::SendMessageW(control, DTM_SETSYSTEMTIME, GDT_NONE, 0);
  } else if (value.GetStatus() == COleDateTime::valid && value.GetAsSystemTime(time)) {
    ::SendMessageW(control, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&time));
  }
}

// ---- Controls as objects --------------------------------------------------------------------------------

void AFXAPI DDX_Control(CDataExchange* pDX, int nIDC, CWnd& control) {
  if (control.m_hWnd != nullptr) return;
  HWND hwnd = pDX->PrepareCtrl(nIDC);
  if (hwnd) control.SubclassWindow(hwnd);
}

// ---- Validation -------------------------------------------------------------------------------------------

void AFXAPI DDV_MaxChars(CDataExchange* pDX, const CString& value, int nChars) {
  HWND control = pDX->m_idLastControl;
  if (!pDX->m_bSaveAndValidate) {
    if (control == nullptr) return;
    wchar_t className[16] = {};
    ::GetClassNameW(control, className, 16);
    const bool combo = ::wcscasecmp(className, L"ComboBox") == 0;
    ::SendMessageW(control, combo ? CB_LIMITTEXT : EM_LIMITTEXT, static_cast<WPARAM>(nChars), 0);
    return;
  }
  if (value.GetLength() > nChars) FailWith(pDX, FormatPrompt(AFX_IDP_PARSE_STRING_SIZE, NumberText(nChars)));
}

void AFXAPI DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal) {
  CheckRange(pDX, value, minVal, maxVal, AFX_IDP_PARSE_INT_RANGE);
}

void AFXAPI DDV_MinMaxUInt(CDataExchange* pDX, UINT value, UINT minVal, UINT maxVal) {
  CheckRange(pDX, value, minVal, maxVal, AFX_IDP_PARSE_INT_RANGE);
}

void AFXAPI DDV_MinMaxLong(CDataExchange* pDX, long value, long minVal, long maxVal) {
  CheckRange(pDX, value, minVal, maxVal, AFX_IDP_PARSE_INT_RANGE);
}

void AFXAPI DDV_MinMaxDWord(CDataExchange* pDX, DWORD value, DWORD minVal, DWORD maxVal) {
  CheckRange(pDX, value, minVal, maxVal, AFX_IDP_PARSE_INT_RANGE);
}

void AFXAPI DDV_MinMaxShort(CDataExchange* pDX, short value, short minVal, short maxVal) {
  CheckRange(pDX, value, minVal, maxVal, AFX_IDP_PARSE_INT_RANGE);
}

void AFXAPI DDV_MinMaxByte(CDataExchange* pDX, BYTE value, BYTE minVal, BYTE maxVal) {
  CheckRange(pDX, value, minVal, maxVal, AFX_IDP_PARSE_INT_RANGE);
}

void AFXAPI DDV_MinMaxFloat(CDataExchange* pDX, float const& value, float minVal, float maxVal) {
  CheckRange(pDX, value, minVal, maxVal, AFX_IDP_PARSE_REAL_RANGE);
}

void AFXAPI DDV_MinMaxDouble(CDataExchange* pDX, double const& value, double minVal, double maxVal) {
  CheckRange(pDX, value, minVal, maxVal, AFX_IDP_PARSE_REAL_RANGE);
}
