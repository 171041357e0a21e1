#include "ZephPttControl.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <mutex>

#include "qw/Paths.h"

namespace zephptt {

const CLSID CLSID_ZephPttX = {0xF14C33DB, 0x83D1, 0x4D3D, {0x82, 0x6F, 0x85, 0x08, 0x2C, 0x76, 0xA0, 0x12}};

namespace {

// {F14C33DC-83D1-4D3D-826F-85082C76A012}
const IID kEvents = {0xF14C33DC, 0x83D1, 0x4D3D, {0x82, 0x6F, 0x85, 0x08, 0x2C, 0x76, 0xA0, 0x12}};

enum : DISPID {
  kEventPortOpened = 1,
  kEventPortFailed = 2,
  kEventLoginSent = 3,
  kEventLoginFailed = 4,
  kEventGroupJoined = 5,
  kEventGroupLeft = 6,
  kEventError = 7,
  kEventStatus = 9,
};

enum ErrorCode { kErrorOpen = 1, kErrorNotOpen = 2, kErrorWrite = 3, kErrorNotLoggedIn = 4 };

std::mutex g_logLock;
std::wstring& Log() {
  static std::wstring log;
  return log;
}

void Record(const std::wstring& line) {
  std::lock_guard<std::mutex> lock(g_logLock);
  Log() += line + L"\n";
}

speed_t BaudConstant(LONG baud) {
  switch (baud) {
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    case 230400: return B230400;
    case 460800: return B460800;
    case 921600: return B921600;
    default: return B0;
  }
}

// The folder of this library, where ZephPttX.ini is.
std::wstring LibraryFolder() {
  Dl_info info{};
  if (!::dladdr(reinterpret_cast<const void*>(&BaudConstant), &info) || !info.dli_fname) return L"";
  std::wstring path = qw::Utf8ToWide(info.dli_fname);
  return path.substr(0, path.find_last_of(L'/') + 1);
}

std::string DevicePath(LONG port) {
  wchar_t device[260] = {};
  const std::wstring key = L"COM" + std::to_wstring(port);
  const std::wstring ini = LibraryFolder() + L"ZephPttX.ini";
  GetPrivateProfileStringW(L"Ports", key.c_str(), L"", device, 260, ini.c_str());
  if (*device) return qw::WideToUtf8(device);
  return "/dev/ttyS" + std::to_string(port - 1);
}

std::wstring Text(const VARIANT& value) { return value.vt == VT_BSTR && value.bstrVal ? value.bstrVal : L""; }

// Texts of the line protocol carry no line breaks or blanks of their own.
std::string Field(const std::wstring& text) {
  std::string field = qw::WideToUtf8(text);
  for (char& c : field) {
    if (c == '\r' || c == '\n' || c == ' ') c = '_';
  }
  return field;
}

}  // namespace

ZephPttControl::ZephPttControl() : CQwControl(kEvents, L"ZephPttX") {}

ZephPttControl::~ZephPttControl() { ClosePort(); }

std::wstring ZephPttControl::CallLog() {
  std::lock_guard<std::mutex> lock(g_logLock);
  return Log();
}

HRESULT ZephPttControl::OnInvoke(DISPID dispid, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO*) {
  const bool put = (flags & DISPATCH_PROPERTYPUT) != 0;
  switch (dispid) {
    case 11:
    case 12: return Property(dispid, put, params, result);
    case 13: return OpenPort(params);
    case 14: return Login(params);
    case 15:
    case 16:
      Record(std::to_wstring(dispid));
      return S_OK;
    case 18:
    case 19: return Group(dispid, params);
    default: return DISP_E_MEMBERNOTFOUND;
  }
}

HRESULT ZephPttControl::Property(DISPID dispid, bool put, DISPPARAMS* params, VARIANT* result) {
  LONG& stored = dispid == 11 ? m_talkSeconds : m_language;
  if (put) {
    VARIANT value;
    const HRESULT hr = PutValue(params, VT_I4, &value);
    if (FAILED(hr)) return hr;
    stored = value.lVal;
    Record(std::to_wstring(dispid) + L" = " + std::to_wstring(stored));
    return S_OK;
  }
  if (result) {
    result->vt = VT_I4;
    result->lVal = stored;
  }
  return S_OK;
}

HRESULT ZephPttControl::OpenPort(DISPPARAMS* params) {
  VARIANT port, baud;
  HRESULT hr = Argument(params, 0, VT_I4, &port);
  if (SUCCEEDED(hr)) hr = Argument(params, 1, VT_I4, &baud);
  if (FAILED(hr)) return hr;
  Record(L"13 " + std::to_wstring(port.lVal) + L" " + std::to_wstring(baud.lVal));
  ClosePort();
  m_loggedIn = false;
  const speed_t speed = BaudConstant(baud.lVal);
  const std::string device = DevicePath(port.lVal);
  const int fd = speed == B0 ? -1 : ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  termios settings{};
  if (fd < 0 || ::tcgetattr(fd, &settings) != 0) {
    if (fd >= 0) ::close(fd);
    FireEvent(kEventPortFailed, {});
    FireError(kErrorOpen, speed == B0 ? L"unsupported baud rate" : L"cannot open " + qw::Utf8ToWide(device));
    return S_OK;
  }
  ::cfmakeraw(&settings);
  ::cfsetispeed(&settings, speed);
  ::cfsetospeed(&settings, speed);
  ::tcsetattr(fd, TCSANOW, &settings);
  m_fd = fd;
  FireEvent(kEventPortOpened, {});
  return S_OK;
}

// The password stays in the control: the radio is told the rest.
HRESULT ZephPttControl::Login(DISPPARAMS* params) {
  VARIANT values[6];
  for (UINT i = 0; i < 6; ++i) {
    const HRESULT hr = Argument(params, i, i == 1 ? VT_I4 : VT_BSTR, &values[i]);
    if (FAILED(hr)) {
      for (UINT j = 0; j < i; ++j) VariantClear(&values[j]);
      return hr;
    }
  }
  const std::wstring address = Text(values[0]);
  const LONG port = values[1].lVal;
  const std::wstring id = Text(values[2]);
  const std::wstring alias = Text(values[4]);
  const std::wstring group = Text(values[5]);
  for (VARIANT& value : values) VariantClear(&value);
  Record(L"14 " + address + L" " + std::to_wstring(port) + L" " + id + L" " + alias + L" " + group);
  if (m_fd < 0) {
    FireEvent(kEventLoginFailed, {});
    FireError(kErrorNotOpen, L"the serial port is not open");
    return S_OK;
  }
  if (!WriteLine("LOGIN " + Field(address) + ":" + std::to_string(port) + " " + Field(id) + " " + Field(alias) + " " +
                 Field(group))) {
    FireEvent(kEventLoginFailed, {});
    FireError(kErrorWrite, L"the radio does not answer");
    return S_OK;
  }
  m_loggedIn = true;
  FireEvent(kEventLoginSent, {});
  FireText(kEventStatus, {L"login sent"});
  return S_OK;
}

HRESULT ZephPttControl::Group(DISPID dispid, DISPPARAMS* params) {
  const bool join = dispid == 18;
  VARIANT first, second;
  HRESULT hr = Argument(params, 0, VT_BSTR, &first);
  if (SUCCEEDED(hr) && join) hr = Argument(params, 1, VT_BSTR, &second);
  if (FAILED(hr)) {
    VariantClear(&first);
    return hr;
  }
  const std::wstring id = join ? Text(second) : Text(first);
  Record(join ? L"18 " + Text(first) + L" " + id : L"19 " + id);
  VariantClear(&first);
  if (join) VariantClear(&second);
  if (!m_loggedIn) {
    FireError(kErrorNotLoggedIn, L"not logged in");
    return S_OK;
  }
  if (WriteLine((join ? "JOIN " : "LEAVE ") + Field(id))) FireEvent(join ? kEventGroupJoined : kEventGroupLeft, {});
  return S_OK;
}

bool ZephPttControl::WriteLine(const std::string& line) {
  const std::string framed = line + "\r\n";
  size_t sent = 0;
  while (m_fd >= 0 && sent < framed.size()) {
    const ssize_t n = ::write(m_fd, framed.data() + sent, framed.size() - sent);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    sent += static_cast<size_t>(n);
  }
  return m_fd >= 0;
}

void ZephPttControl::ClosePort() {
  if (m_fd >= 0) ::close(m_fd);
  m_fd = -1;
}

void ZephPttControl::FireText(DISPID dispid, std::vector<std::wstring> texts) {
  std::vector<VARIANT> args;
  for (const std::wstring& text : texts) {
    VARIANT value;
    VariantInit(&value);
    value.vt = VT_BSTR;
    value.bstrVal = SysAllocString(text.c_str());
    args.push_back(value);
  }
  FireEvent(dispid, args);
  for (VARIANT& value : args) VariantClear(&value);
}

void ZephPttControl::FireError(int code, const std::wstring& text) {
  VARIANT number, message;
  VariantInit(&number);
  number.vt = VT_I4;
  number.lVal = code;
  VariantInit(&message);
  message.vt = VT_BSTR;
  message.bstrVal = SysAllocString(text.c_str());
  FireEvent(kEventError, {number, message});
  VariantClear(&message);
}

}  // namespace zephptt

STDAPI DllGetClassObject(REFCLSID clsid, REFIID riid, LPVOID* object) {
  return QwGetClassObject<zephptt::ZephPttControl>(clsid, zephptt::CLSID_ZephPttX, riid, object);
}

STDAPI DllRegisterServer() {
  return QwRegisterServer(zephptt::CLSID_ZephPttX, reinterpret_cast<const void*>(&DllRegisterServer));
}

STDAPI DllUnregisterServer() { return QwUnregisterServer(zephptt::CLSID_ZephPttX); }

// For the tests: the calls taken so far.
extern "C" __attribute__((visibility("default"))) int ZephPttXCallLog(wchar_t* buffer, int size) {
  const std::wstring log = zephptt::ZephPttControl::CallLog();
  if (!buffer || size <= 0) return static_cast<int>(log.size()) + 1;
  const size_t count = std::min<size_t>(log.size(), static_cast<size_t>(size - 1));
  log.copy(buffer, count);
  buffer[count] = 0;
  return static_cast<int>(count);
}
