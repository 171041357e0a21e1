#include "registry/RegistryText.h"

#include <cstdio>
#include <cstring>
#include <cwchar>

#include "win/registry.h"

namespace qw {
namespace {

constexpr wchar_t kDefaultValueName[] = L"@";

bool NeedsEscape(const std::wstring& name, size_t i) {
  const wchar_t c = name[i];
  if (c < 0x20 || std::wcschr(L"%=[];\"", c)) return true;
  const bool atEdge = i == 0 || i + 1 == name.size();
  return atEdge && c == L' ';
}

std::wstring Hex2(unsigned value) {
  wchar_t digits[3];
  std::swprintf(digits, 3, L"%02X", value & 0xFF);
  return digits;
}

int HexDigit(wchar_t c) {
  if (c >= L'0' && c <= L'9') return c - L'0';
  if (c >= L'A' && c <= L'F') return c - L'A' + 10;
  if (c >= L'a' && c <= L'f') return c - L'a' + 10;
  return -1;
}

std::wstring FormatBytes(const std::vector<BYTE>& data) {
  std::wstring text;
  for (size_t i = 0; i < data.size(); ++i) {
    if (i) text += L',';
    text += Hex2(data[i]);
  }
  return text;
}

std::vector<BYTE> ParseBytes(const std::wstring& text) {
  std::vector<BYTE> data;
  for (size_t i = 0; i + 1 < text.size(); i += 3) {
    const int high = HexDigit(text[i]);
    const int low = HexDigit(text[i + 1]);
    if (high < 0 || low < 0) break;
    data.push_back(static_cast<BYTE>(high * 16 + low));
  }
  return data;
}

std::wstring StringOf(const std::vector<BYTE>& data) {
  std::wstring text(data.size() / sizeof(wchar_t), L'\0');
  if (!text.empty()) std::memcpy(text.data(), data.data(), text.size() * sizeof(wchar_t));
  while (!text.empty() && text.back() == L'\0') text.pop_back();
  return text;
}

std::vector<BYTE> BytesOf(const std::wstring& text) {
  std::vector<BYTE> data((text.size() + 1) * sizeof(wchar_t), 0);
  std::memcpy(data.data(), text.data(), text.size() * sizeof(wchar_t));
  return data;
}

std::wstring Quote(const std::wstring& text) {
  std::wstring quoted = L"\"";
  for (wchar_t c : text) {
    if (c == L'\\') quoted += L"\\\\";
    else if (c == L'\r') quoted += L"\\r";
    else if (c == L'\n') quoted += L"\\n";
    else quoted += c;
  }
  return quoted + L"\"";
}

std::wstring Unquote(const std::wstring& quoted) {
  std::wstring text;
  for (size_t i = 1; i + 1 < quoted.size(); ++i) {
    wchar_t c = quoted[i];
    if (c == L'\\' && i + 2 < quoted.size()) {
      c = quoted[++i];
      c = c == L'r' ? L'\r' : c == L'n' ? L'\n' : c;
    }
    text += c;
  }
  return text;
}

}  // namespace

std::wstring EncodeRegistryName(const std::wstring& name) {
  if (name.empty()) return kDefaultValueName;
  if (name == kDefaultValueName) return L"%40";
  std::wstring text;
  for (size_t i = 0; i < name.size(); ++i) {
    if (NeedsEscape(name, i)) {
      text += L'%';
      text += Hex2(name[i]);
    } else {
      text += name[i];
    }
  }
  return text;
}

std::wstring DecodeRegistryName(const std::wstring& text) {
  if (text == kDefaultValueName) return L"";
  std::wstring name;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == L'%' && i + 2 < text.size() && HexDigit(text[i + 1]) >= 0 && HexDigit(text[i + 2]) >= 0) {
      name += static_cast<wchar_t>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2]));
      i += 2;
    } else {
      name += text[i];
    }
  }
  return name;
}

std::wstring FormatRegistryValue(const RegistryValue& value) {
  if (value.type == REG_SZ) return Quote(StringOf(value.data));
  if (value.type == REG_DWORD && value.data.size() == sizeof(DWORD)) {
    DWORD number;
    std::memcpy(&number, value.data.data(), sizeof(number));
    wchar_t text[16];
    std::swprintf(text, 16, L"dword:%08x", number);
    return text;
  }
  if (value.type == REG_BINARY) return L"hex:" + FormatBytes(value.data);
  wchar_t prefix[24];
  std::swprintf(prefix, 24, L"hex(%x):", value.type);
  return prefix + FormatBytes(value.data);
}

RegistryValue ParseRegistryValue(const std::wstring& text) {
  if (text.size() >= 2 && text.front() == L'"' && text.back() == L'"') return {REG_SZ, BytesOf(Unquote(text))};
  if (text.rfind(L"dword:", 0) == 0) {
    const DWORD number = static_cast<DWORD>(std::wcstoul(text.c_str() + 6, nullptr, 16));
    std::vector<BYTE> data(sizeof(number));
    std::memcpy(data.data(), &number, sizeof(number));
    return {REG_DWORD, data};
  }
  if (text.rfind(L"hex:", 0) == 0) return {REG_BINARY, ParseBytes(text.substr(4))};
  const size_t close = text.find(L"):");
  if (text.rfind(L"hex(", 0) == 0 && close != std::wstring::npos) {
    const DWORD type = static_cast<DWORD>(std::wcstoul(text.c_str() + 4, nullptr, 16));
    return {type, ParseBytes(text.substr(close + 2))};
  }
  return {REG_SZ, BytesOf(text)};
}

}  // namespace qw
