// The COM layer without a host window: class ids, registration through the
// control library, creation, reference counts, BSTRs, VARIANT conversions
// and calls by dispatch id.
#include <gtest/gtest.h>
#include <combaseapi.h>
#include <windows.h>

#include <cstdlib>
#include <string>

#include "ComProbeIds.h"

namespace {

// Loads the probe library and looks up its exports, but leaves registration to each test, since
// whether the class is registered is part of what they check. TearDown unregisters whatever a test
// left registered.
class ComLayer : public testing::Test {
 protected:
  void SetUp() override {
    UseTestRegistry();
    library_ = LoadLibraryW(L"ComProbe.ocx");
    ASSERT_NE(library_, nullptr);
    register_ = reinterpret_cast<LPFNREGISTERSERVER>(GetProcAddress(library_, "DllRegisterServer"));
    // DllUnregisterServer has the same signature as DllRegisterServer, so one pointer type serves
    // both.
    unregister_ = reinterpret_cast<LPFNREGISTERSERVER>(GetProcAddress(library_, "DllUnregisterServer"));
    liveObjects_ = reinterpret_cast<long (*)()>(reinterpret_cast<void*>(GetProcAddress(library_, "ComProbeLiveObjects")));
    ASSERT_TRUE(register_ && unregister_ && liveObjects_);
    CoInitialize(nullptr);
  }
  void TearDown() override {
    // The pointer is still null if SetUp stopped before the lookup.
    if (unregister_) unregister_();
    CoUninitialize();
  }

  // Uses EXPECT because ASSERT cannot return from a function with a result. On failure the pointer
  // may be null, so callers check it; on success they own one reference.
  IDispatch* CreateProbe() {
    IDispatch* probe = nullptr;
    EXPECT_EQ(CoCreateInstance(kProbeClass, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                               reinterpret_cast<void**>(&probe)),
              S_OK);
    return probe;
  }

  HMODULE library_ = nullptr;
  LPFNREGISTERSERVER register_ = nullptr;
  LPFNREGISTERSERVER unregister_ = nullptr;
  long (*liveObjects_)() = nullptr;
};

TEST(ClassIdText, ReadsOnlyTheBracedForm) {
  struct Case {
    const wchar_t* text;
    HRESULT result;
  };
  // Either letter case is read. The refused texts lack braces, contain a G, have the last dash
  // moved to the end, carry one digit too many, or are empty. The moved dash keeps the right
  // length of 38 characters, so a length check alone would let it through.
  const Case cases[] = {
      {L"{3A8F2C61-7E94-4B0D-9C15-2F6A1D7E8B40}", S_OK},
      {L"{3a8f2c61-7e94-4b0d-9c15-2f6a1d7e8b40}", S_OK},
      {L"3A8F2C61-7E94-4B0D-9C15-2F6A1D7E8B40", CO_E_CLASSSTRING},
      {L"{3A8F2C61-7E94-4B0D-9C15-2F6A1D7E8B4G}", CO_E_CLASSSTRING},
      {L"{3A8F2C61-7E94-4B0D-9C152F6A1D7E8B40-}", CO_E_CLASSSTRING},
      {L"{3A8F2C61-7E94-4B0D-9C15-2F6A1D7E8B400}", CO_E_CLASSSTRING},
      {L"", CO_E_CLASSSTRING},
  };
  for (const Case& c : cases) {
    CLSID clsid;
    // PrintToString turns the wide text into something a failure message can show.
    EXPECT_EQ(CLSIDFromString(c.text, &clsid), c.result) << testing::PrintToString(std::wstring(c.text));
    if (c.result == S_OK) {
      EXPECT_TRUE(clsid == kProbeClass);
    }
  }
  CLSID clsid;
  EXPECT_EQ(CLSIDFromString(nullptr, &clsid), CO_E_CLASSSTRING);
}

TEST_F(ComLayer, CreationFollowsTheRegistration) {
  IUnknown* object = nullptr;
  // Starts from a known state, and shows that unregistering succeeds whether or not the class was
  // registered.
  ASSERT_EQ(unregister_(), S_OK);
  EXPECT_EQ(CoCreateInstance(kProbeClass, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, reinterpret_cast<void**>(&object)),
            REGDB_E_CLASSNOTREG);
  ASSERT_EQ(register_(), S_OK);
  ASSERT_EQ(CoCreateInstance(kProbeClass, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, reinterpret_cast<void**>(&object)),
            S_OK);
  EXPECT_EQ(liveObjects_(), 1);
  IDispatch* dispatch = nullptr;
  ASSERT_EQ(object->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch)), S_OK);
  // Both pointers share one count: creation leaves 1, the query makes it 2, and the two releases
  // answer 1 and then 0, at which point the probe is gone.
  EXPECT_EQ(object->Release(), 1u);
  EXPECT_EQ(dispatch->Release(), 0u);
  EXPECT_EQ(liveObjects_(), 0);

  // The refusal must clean up after itself: the pointer comes back null and no probe stays alive.
  EXPECT_EQ(CoCreateInstance(kProbeClass, nullptr, CLSCTX_INPROC_SERVER, IID_IStream, reinterpret_cast<void**>(&object)),
            E_NOINTERFACE);
  EXPECT_EQ(object, nullptr);
  EXPECT_EQ(liveObjects_(), 0);
  // The fixture is no COM object; it serves as a non-null outer pointer, and the test relies on
  // aggregation being refused before anything is called on it.
  EXPECT_EQ(CoCreateInstance(kProbeClass, reinterpret_cast<IUnknown*>(this), CLSCTX_INPROC_SERVER, IID_IUnknown,
                             reinterpret_cast<void**>(&object)),
            CLASS_E_NOAGGREGATION);

  ASSERT_EQ(unregister_(), S_OK);
  EXPECT_EQ(CoCreateInstance(kProbeClass, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, reinterpret_cast<void**>(&object)),
            REGDB_E_CLASSNOTREG);
}

TEST_F(ComLayer, CreationNeedsAnInitialisedThreadAndTheLibrary) {
  ASSERT_EQ(register_(), S_OK);
  IUnknown* object = nullptr;
  // Undoes the CoInitialize of SetUp, so the next creation runs on a thread without COM.
  CoUninitialize();
  EXPECT_EQ(CoCreateInstance(kProbeClass, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, reinterpret_cast<void**>(&object)),
            CO_E_NOTINITIALIZED);
  EXPECT_EQ(CoInitialize(nullptr), S_OK);
  // S_FALSE means already initialised, but it still counts. The CoUninitialize below balances this
  // call, and the one in TearDown balances the call before it.
  EXPECT_EQ(CoInitialize(nullptr), S_FALSE);
  CoUninitialize();

  // {3A8F2C6F-...}: a class whose library is gone.
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, L"CLSID\\{3A8F2C6F-7E94-4B0D-9C15-2F6A1D7E8B40}\\InprocServer32", 0,
                            nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  // An array rather than a pointer, so that sizeof gives the whole text in bytes with its
  // terminator.
  const wchar_t missing[] = L"plugin\\Gone\\Gone.ocx";
  RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(missing), sizeof(missing));
  RegCloseKey(key);
  CLSID gone;
  ASSERT_EQ(CLSIDFromString(L"{3A8F2C6F-7E94-4B0D-9C15-2F6A1D7E8B40}", &gone), S_OK);
  // The class key exists but its file does not, which is told apart from a class that was never
  // registered.
  EXPECT_EQ(CoCreateInstance(gone, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, reinterpret_cast<void**>(&object)),
            CO_E_DLLNOTFOUND);
  // The probe is registered under InprocServer32, so asking for a server in another process finds
  // no registration.
  EXPECT_EQ(CoCreateInstance(kProbeClass, nullptr, CLSCTX_LOCAL_SERVER, IID_IUnknown, reinterpret_cast<void**>(&object)),
            REGDB_E_CLASSNOTREG);
}

TEST(AutomationText, KeepsItsLengthAndEmbeddedNulls) {
  // The middle null would end a copy made by SysAllocString; SysAllocStringLen goes by the count
  // instead.
  const wchar_t text[] = {L'a', 0, L'b'};
  BSTR copy = SysAllocStringLen(text, 3);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(SysStringLen(copy), 3u);
  EXPECT_EQ(SysStringByteLen(copy), 3 * sizeof(OLECHAR));
  EXPECT_EQ(copy[1], 0);
  // The terminator lies just past the counted length: 3 characters are reported and a fourth is
  // stored.
  EXPECT_EQ(copy[3], 0);
  SysFreeString(copy);
  // A null BSTR counts as an empty string, so its length is 0 and freeing it does nothing.
  EXPECT_EQ(SysStringLen(nullptr), 0u);
  EXPECT_EQ(SysAllocString(nullptr), nullptr);
  SysFreeString(nullptr);
}

TEST(AutomationValues, ConvertBetweenTheKindsCallsUse) {
  struct Case {
    VARTYPE from;
    LONG number;
    const wchar_t* text;
    VARTYPE to;
    HRESULT result;
    const wchar_t* expected;  // the converted value as text
  };
  // Some rows mark easily confused cases. Spaces around a number are ignored, but an empty string
  // is no number, while VT_EMPTY converts to 0. 70000 exceeds the 16-bit maximum of 32767 and is
  // an overflow, not a type mismatch. VARIANT_TRUE is -1, so a true value becomes -1 and not 1.
  const Case cases[] = {
      {VT_I4, 42, nullptr, VT_BSTR, S_OK, L"42"},
      {VT_BSTR, 0, L" 7 ", VT_I4, S_OK, L"7"},
      {VT_BSTR, 0, L"abc", VT_I4, DISP_E_TYPEMISMATCH, nullptr},
      {VT_BSTR, 0, L"", VT_I4, DISP_E_TYPEMISMATCH, nullptr},
      {VT_I4, 70000, nullptr, VT_I2, DISP_E_OVERFLOW, nullptr},
      {VT_I4, -5, nullptr, VT_I2, S_OK, L"-5"},
      {VT_BOOL, VARIANT_TRUE, nullptr, VT_I4, S_OK, L"-1"},
      {VT_BSTR, 0, L"1", VT_BOOL, S_OK, L"True"},
      {VT_I4, 0, nullptr, VT_BOOL, S_OK, L"False"},
      {VT_EMPTY, 0, nullptr, VT_I4, S_OK, L"0"},
      {VT_UNKNOWN, 0, nullptr, VT_I4, DISP_E_TYPEMISMATCH, nullptr},
  };
  for (const Case& c : cases) {
    VARIANT source;
    VariantInit(&source);
    source.vt = c.from;
    if (c.from == VT_BSTR) {
      source.bstrVal = SysAllocString(c.text);
    } else if (c.from == VT_BOOL) {
      // A VARIANT_BOOL is 16 bits wide and has its own field in the union.
      source.boolVal = static_cast<VARIANT_BOOL>(c.number);
    } else if (c.from != VT_UNKNOWN) {
      source.lVal = c.number;
    }
    VARIANT converted;
    VariantInit(&converted);
    const HRESULT hr = VariantChangeType(&converted, &source, 0, c.to);
    EXPECT_EQ(hr, c.result) << c.from << " -> " << c.to;
    if (SUCCEEDED(hr)) {
      EXPECT_EQ(converted.vt, c.to);
      VARIANT text;
      VariantInit(&text);
      // A second conversion to text lets one column of expected values cover results of different
      // types.
      ASSERT_EQ(VariantChangeType(&text, &converted, 0, VT_BSTR), S_OK);
      EXPECT_EQ(std::wstring(text.bstrVal), c.expected);
      VariantClear(&text);
    }
    VariantClear(&converted);
    VariantClear(&source);
  }
}

TEST(AutomationValues, ReadThroughReferencesAndRoundHalfToEven) {
  LONG number = 12;
  VARIANT reference;
  VariantInit(&reference);
  reference.vt = VT_I4 | VT_BYREF;
  reference.plVal = &number;
  VARIANT converted;
  VariantInit(&converted);
  // Follows the pointer to the caller's LONG and narrows its value, 12, to 16 bits in one step.
  ASSERT_EQ(VariantChangeType(&converted, &reference, 0, VT_I2), S_OK);
  EXPECT_EQ(converted.iVal, 12);
  VARIANT half;
  VariantInit(&half);
  half.vt = VT_R8;
  half.dblVal = 2.5;
  // 2.5 lies midway between 2 and 3 and goes to the even one; rounding halves up would give 3.
  ASSERT_EQ(VariantChangeType(&converted, &half, 0, VT_I4), S_OK);
  EXPECT_EQ(converted.lVal, 2);
  VARIANT nothing;
  VariantInit(&nothing);
  nothing.vt = VT_I4 | VT_BYREF;
  EXPECT_EQ(VariantChangeType(&converted, &nothing, 0, VT_I4), DISP_E_BADVARTYPE);
}

TEST_F(ComLayer, CallsByDispatchIdAnswerAsTheMemberSays) {
  ASSERT_EQ(register_(), S_OK);
  IDispatch* probe = CreateProbe();
  ASSERT_NE(probe, nullptr);

  VARIANT args[2];
  // Arguments lie last first, so args[1] is the text and args[0] the repeat count: "ab" twice
  // gives "abab".
  args[1].vt = VT_BSTR;
  args[1].bstrVal = SysAllocString(L"ab");
  args[0].vt = VT_I2;
  args[0].iVal = 2;
  DISPPARAMS params = {args, nullptr, 2, 0};
  VARIANT result;
  VariantInit(&result);
  ASSERT_EQ(probe->Invoke(kProbeEcho, IID_NULL, 0, DISPATCH_METHOD, &params, &result, nullptr, nullptr), S_OK);
  EXPECT_EQ(std::wstring(result.bstrVal), L"abab");
  VariantClear(&result);

  // Passes the text alone by starting at its element, so the repeat count is what is missing.
  DISPPARAMS tooFew = {&args[1], nullptr, 1, 0};
  EXPECT_EQ(probe->Invoke(kProbeEcho, IID_NULL, 0, DISPATCH_METHOD, &tooFew, &result, nullptr, nullptr),
            DISP_E_BADPARAMCOUNT);
  // Frees the string before its slot is reused. `params` still points at the array, so the next
  // call sees an object reference where text belongs.
  VariantClear(&args[1]);
  args[1].vt = VT_UNKNOWN;
  args[1].punkVal = nullptr;
  EXPECT_EQ(probe->Invoke(kProbeEcho, IID_NULL, 0, DISPATCH_METHOD, &params, &result, nullptr, nullptr),
            DISP_E_TYPEMISMATCH);

  EXCEPINFO info = {};
  // Params and result may both be null for a member without arguments; the refusal comes back in
  // the exception record.
  EXPECT_EQ(probe->Invoke(kProbeRefuse, IID_NULL, 0, DISPATCH_METHOD, nullptr, nullptr, &info, nullptr),
            DISP_E_EXCEPTION);
  EXPECT_EQ(info.wCode, 42);
  EXPECT_EQ(std::wstring(info.bstrDescription), L"the probe refuses");
  // The description was allocated for the caller, so the test frees it.
  SysFreeString(info.bstrDescription);
  EXPECT_EQ(probe->Invoke(999, IID_NULL, 0, DISPATCH_METHOD, nullptr, nullptr, nullptr, nullptr),
            DISP_E_MEMBERNOTFOUND);
  // A count of 0 here shows that none of the calls, refused ones included, kept a reference to the
  // probe.
  EXPECT_EQ(probe->Release(), 0u);
  EXPECT_EQ(liveObjects_(), 0);
}

}  // namespace
