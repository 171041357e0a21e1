// The push-to-talk control against a pseudo-terminal pair: registration as
// the push-to-talk window does it, the calls in the window's order, what the
// radio is told, a port that cannot be opened and the events for each.
#include <gtest/gtest.h>
#include <combaseapi.h>
#include <windows.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// SetUp registers the library and then creates the control by this id, so it has to equal the id
// that DllRegisterServer writes; otherwise CoCreateInstance finds no class.
const CLSID kZephPttX = {0xF14C33DB, 0x83D1, 0x4D3D, {0x82, 0x6F, 0x85, 0x08, 0x2C, 0x76, 0xA0, 0x12}};
// Differs from the class id in one digit, the last of the first group (DC against DB).
// FindConnectionPoint compares it with the control's own event id and answers
// CONNECT_E_NOCONNECTION on a mismatch.
const IID kEvents = {0xF14C33DC, 0x83D1, 0x4D3D, {0x82, 0x6F, 0x85, 0x08, 0x2C, 0x76, 0xA0, 0x12}};
const wchar_t kLibrary[] = L"plugin/ZephTalkBack/ZephPttX.ocx";

// Records the events it is sent: "<dispid>" or "<dispid> <int> <text>".
class EventRecorder : public IDispatch {
 public:
  // Answers to the event id itself, so Advise succeeds at its first query and does not fall back
  // to IID_IDispatch. No reference is counted because the recorder is a member of the fixture,
  // which owns it.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
    *object = riid == IID_IUnknown || riid == IID_IDispatch || riid == kEvents ? this : nullptr;
    return *object ? S_OK : E_NOINTERFACE;
  }
  // Fixed counts: the control's Release on the sink must not delete an object that was not made
  // with new.
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID dispid, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*,
                                   UINT*) override {
    std::wstring event = std::to_wstring(dispid);
    // Arguments arrive last first, so counting down restores declaration order: an error sent as
    // (1, text) lies as rgvarg[0] = text, rgvarg[1] = 1 and is recorded as "7 1 text". With no
    // arguments the loop does not run and the id stands alone.
    for (UINT i = params->cArgs; i-- > 0;) {
      const VARIANT& arg = params->rgvarg[i];
      event += L" " + (arg.vt == VT_BSTR ? std::wstring(arg.bstrVal) : std::to_wstring(arg.lVal));
    }
    events.push_back(event);
    return S_OK;
  }
  std::vector<std::wstring> events;
};

// Gives each test a terminal pair, a port table that names it, and a connected control whose
// events land in recorder_. The test plays the radio by reading the master end.
class ZephPtt : public testing::Test {
 protected:
  void SetUp() override {
    const char* temp = std::getenv("TEST_TMPDIR");
    setenv("XDG_CONFIG_HOME", (std::string(temp ? temp : "/tmp/") + "config").c_str(), 1);
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master_, 0);
    // The other end cannot be opened until grantpt and unlockpt have both succeeded, so they come
    // before the control is told of it.
    ASSERT_EQ(grantpt(master_), 0);
    ASSERT_EQ(unlockpt(master_), 0);
    // COM4 is the terminal's other end; COM5 is a device that is not there.
    const std::wstring ini = ProgramPath(L"plugin/ZephTalkBack/ZephPttX.ini");
    // The range constructor widens the device name one char at a time, which is enough for an
    // ASCII path such as /dev/pts/3.
    WritePrivateProfileStringW(L"Ports", L"COM4", std::wstring(ptsname(master_), ptsname(master_) + strlen(ptsname(master_))).c_str(), ini.c_str());
    WritePrivateProfileStringW(L"Ports", L"COM5", L"/nonexistent/ttyZ", ini.c_str());

    // As the push-to-talk window does: both exports, then register and let the library go.
    HMODULE library = LoadLibraryW(kLibrary);
    ASSERT_NE(library, nullptr);
    auto registerServer = reinterpret_cast<LPFNREGISTERSERVER>(GetProcAddress(library, "DllRegisterServer"));
    ASSERT_NE(GetProcAddress(library, "DllUnregisterServer"), nullptr);
    callLog_ = reinterpret_cast<int (*)(wchar_t*, int)>(reinterpret_cast<void*>(GetProcAddress(library, "ZephPttXCallLog")));
    ASSERT_TRUE(registerServer && callLog_);
    CoInitialize(nullptr);
    ASSERT_EQ(registerServer(), S_OK);

    ASSERT_EQ(CoCreateInstance(kZephPttX, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                               reinterpret_cast<void**>(&control_)),
              S_OK);
    IConnectionPointContainer* container = nullptr;
    // The container is the control under another interface; releasing it below gives back the
    // reference that QueryInterface added, while control_ and point_ keep theirs.
    ASSERT_EQ(control_->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&container)), S_OK);
    ASSERT_EQ(container->FindConnectionPoint(kEvents, &point_), S_OK);
    container->Release();
    ASSERT_EQ(point_->Advise(&recorder_, &cookie_), S_OK);
  }
  // Runs even when an ASSERT stopped SetUp halfway, hence the checks on point_, control_ and
  // master_. point_ is also a reference to the control, so both must be released before the
  // control can be deleted.
  void TearDown() override {
    if (point_) {
      point_->Unadvise(cookie_);
      point_->Release();
    }
    if (control_) control_->Release();
    CoUninitialize();
    if (master_ >= 0) close(master_);
  }

  static std::wstring ProgramPath(const std::wstring& relative) {
    const char* folder = std::getenv("QORVI_PROGRAM_DIR");
    const std::string base = folder ? folder : ".";
    return std::wstring(base.begin(), base.end()) + L"/" + relative;
  }

  // Takes arguments in declaration order and hands them over last first, as IDispatch requires. It
  // also takes over their strings: `reversed` holds plain copies of the VARIANTs, so clearing
  // `args` frees each BSTR once. A property put names its value DISPID_PROPERTYPUT, without which
  // PutValue answers DISP_E_BADPARAMCOUNT.
  HRESULT Call(DISPID dispid, std::vector<VARIANT> args, WORD flags = DISPATCH_METHOD) {
    std::vector<VARIANT> reversed(args.rbegin(), args.rend());
    DISPID put = DISPID_PROPERTYPUT;
    DISPPARAMS params = {reversed.data(), flags == DISPATCH_PROPERTYPUT ? &put : nullptr,
                         static_cast<UINT>(reversed.size()), flags == DISPATCH_PROPERTYPUT ? 1u : 0u};
    const HRESULT hr = control_->Invoke(dispid, IID_NULL, 0, flags, &params, nullptr, nullptr, nullptr);
    for (VARIANT& arg : args) VariantClear(&arg);
    return hr;
  }
  static VARIANT Int(LONG value) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = value;
    return v;
  }
  static VARIANT Str(const wchar_t* text) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BSTR;
    v.bstrVal = SysAllocString(text);
    return v;
  }
  // Allows 20 ms for the line to cross the terminal, then reads once, up to 512 bytes. Nothing
  // waiting gives an empty string, provided the master is non-blocking.
  std::string ReadRadio() {
    char buffer[512];
    usleep(20000);
    const ssize_t n = read(master_, buffer, sizeof(buffer));
    return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
  }
  // Asks for the size with a null buffer first, then fills one of that size; the text is taken up
  // to its terminator.
  std::wstring CallLog() {
    std::vector<wchar_t> buffer(static_cast<size_t>(callLog_(nullptr, 0)));
    callLog_(buffer.data(), static_cast<int>(buffer.size()));
    return buffer.data();
  }

  int master_ = -1;
  int (*callLog_)(wchar_t*, int) = nullptr;
  IDispatch* control_ = nullptr;
  IConnectionPoint* point_ = nullptr;
  DWORD cookie_ = 0;
  EventRecorder recorder_;
};

TEST_F(ZephPtt, TheWindowsCallsOpenLogInAndJoin) {
  // Without this, a line the control failed to send would hang ReadRadio in read instead of
  // failing the comparison.
  fcntl(master_, F_SETFL, O_NONBLOCK);
  ASSERT_EQ(Call(12, {Int(1)}, DISPATCH_PROPERTYPUT), S_OK);
  ASSERT_EQ(Call(11, {Int(120)}, DISPATCH_PROPERTYPUT), S_OK);
  ASSERT_EQ(Call(13, {Int(4), Int(115200)}), S_OK);
  ASSERT_EQ(Call(14, {Str(L"10.1.2.3"), Int(12030), Str(L"7001"), Str(L"secret"), Str(L"car 7"), Str(L"88")}), S_OK);
  // Spaces separate the fields, so the alias "car 7" goes out as car_7. The password is absent
  // from the line.
  EXPECT_EQ(ReadRadio(), "LOGIN 10.1.2.3:12030 7001 car_7 88\r\n");
  ASSERT_EQ(Call(15, {}), S_OK);
  ASSERT_EQ(Call(16, {}), S_OK);
  ASSERT_EQ(Call(18, {Str(L""), Str(L"7001")}), S_OK);
  EXPECT_EQ(ReadRadio(), "JOIN 7001\r\n");
  ASSERT_EQ(Call(19, {Str(L"7001")}), S_OK);
  EXPECT_EQ(ReadRadio(), "LEAVE 7001\r\n");
  // The property puts and members 15 and 16 fire nothing; the login gives both event 3 and a
  // status text.
  EXPECT_EQ(recorder_.events, (std::vector<std::wstring>{L"1", L"3", L"9 login sent", L"5", L"6"}));
  const std::wstring log = CallLog();
  // The log keeps the alias as it was passed, with its space. "18  7001" has two spaces because
  // the empty group stands between them.
  EXPECT_NE(log.find(L"12 = 1\n11 = 120\n13 4 115200\n14 10.1.2.3 12030 7001 car 7 88\n15\n16\n18  7001\n19 7001\n"),
            std::wstring::npos)
      << log;
  EXPECT_EQ(log.find(L"secret"), std::wstring::npos);
}

TEST_F(ZephPtt, APortThatCannotBeOpenedIsReportedAndLoginFails) {
  struct Case {
    LONG port;
    LONG baud;
    const wchar_t* error;
  };
  // The first case fails on the device. The second names the working terminal, so the baud rate of
  // 0 is what gets refused.
  const Case cases[] = {{5, 115200, L"7 1 cannot open /nonexistent/ttyZ"}, {4, 0, L"7 1 unsupported baud rate"}};
  for (const Case& c : cases) {
    recorder_.events.clear();
    // A port that does not open still answers S_OK; the failure shows in event 2 and the error
    // event after it.
    ASSERT_EQ(Call(13, {Int(c.port), Int(c.baud)}), S_OK);
    ASSERT_EQ(Call(14, {Str(L"a"), Int(1), Str(L"b"), Str(L"c"), Str(L"d"), Str(L"e")}), S_OK);
    ASSERT_EQ(Call(18, {Str(L""), Str(L"b")}), S_OK);
    EXPECT_EQ(recorder_.events, (std::vector<std::wstring>{L"2", c.error, L"4", L"7 2 the serial port is not open",
                                                           L"7 4 not logged in"}));
  }
  // Malformed calls, unlike failed operations, are refused through the HRESULT: one argument where
  // two are needed, and an id with no member behind it.
  EXPECT_EQ(Call(13, {Int(4)}), DISP_E_BADPARAMCOUNT);
  EXPECT_EQ(Call(17, {}), DISP_E_MEMBERNOTFOUND);
}

}  // namespace
