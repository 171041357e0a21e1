// Hosting a control in a class-library window: creation by class id,
// automation calls with each parameter kind, refused calls, events through
// the host's event sink map, and the control's end with its window.
#include <gtest/gtest.h>

#include <afxdisp.h>
#include <afxole.h>
#include <afxwin.h>

#include <string>
#include <vector>

#include "ComProbeIds.h"
#include "OleControlSite.h"

namespace {

constexpr UINT kProbeId = 354;

class ProbeHost : public CWnd {
 public:
  void OnFired(long value, LPCTSTR text) { events.push_back(std::to_wstring(value) + L":" + text); }
  void OnSecond() { events.push_back(L"second"); }

  std::vector<std::wstring> events;

  DECLARE_EVENTSINK_MAP()
};

BEGIN_EVENTSINK_MAP(ProbeHost, CWnd)
ON_EVENT(ProbeHost, kProbeId, 1, ProbeHost::OnFired, VTS_I4 VTS_BSTR)
ON_EVENT(ProbeHost, kProbeId, 2, ProbeHost::OnSecond, VTS_NONE)
END_EVENTSINK_MAP()

class ControlHost : public testing::Test {
 protected:
  void SetUp() override {
    UseTestRegistry();
    ASSERT_TRUE(AfxOleInit());
    library_ = LoadLibraryW(L"ComProbe.ocx");
    ASSERT_NE(library_, nullptr);
    auto registerServer = reinterpret_cast<LPFNREGISTERSERVER>(GetProcAddress(library_, "DllRegisterServer"));
    liveObjects_ = reinterpret_cast<long (*)()>(reinterpret_cast<void*>(GetProcAddress(library_, "ComProbeLiveObjects")));
    ASSERT_EQ(registerServer(), S_OK);
    ASSERT_TRUE(host_.CreateEx(0, AfxRegisterWndClass(0), L"host", WS_OVERLAPPEDWINDOW, CRect(0, 0, 400, 300), nullptr, 0));
    ASSERT_TRUE(control_.CreateControl(kProbeClass, nullptr, WS_CHILD | WS_VISIBLE, CRect(1, 27, 300, 100), &host_,
                                       kProbeId));
  }
  void TearDown() override {
    host_.DestroyWindow();
    OleUninitialize();
  }

  HMODULE library_ = nullptr;
  long (*liveObjects_)() = nullptr;
  ProbeHost host_;
  CWnd control_;
};

TEST_F(ControlHost, TheControlWindowIsTheRequestedChild) {
  EXPECT_EQ(::GetParent(control_.m_hWnd), host_.m_hWnd);
  EXPECT_EQ(control_.GetDlgCtrlID(), static_cast<int>(kProbeId));
  CRect rect;
  control_.GetWindowRect(&rect);
  host_.ScreenToClient(&rect);
  EXPECT_EQ(rect, CRect(1, 27, 300, 100));
  EXPECT_NE(control_.GetControlUnknown(), nullptr);
  EXPECT_EQ(liveObjects_(), 1);
}

TEST_F(ControlHost, PropertiesKeepWhatIsPutInEachKind) {
  control_.SetProperty(kProbeCount, VT_I4, 120);
  LONG count = 0;
  control_.GetProperty(kProbeCount, VT_I4, &count);
  EXPECT_EQ(count, 120);
  control_.SetProperty(kProbeFlag, VT_BOOL, TRUE);
  BOOL flag = FALSE;
  control_.GetProperty(kProbeFlag, VT_BOOL, &flag);
  EXPECT_EQ(flag, TRUE);
  control_.SetProperty(kProbeRatio, VT_R8, 0.25);
  double ratio = 0;
  control_.GetProperty(kProbeRatio, VT_R8, &ratio);
  EXPECT_EQ(ratio, 0.25);
  // A number read as text.
  CString text;
  control_.GetProperty(kProbeCount, VT_BSTR, &text);
  EXPECT_EQ(text, L"120");
}

TEST_F(ControlHost, MethodsTakeTextsNumbersAndOptionalArguments) {
  static const BYTE echoParams[] = VTS_BSTR VTS_I2;
  CString echoed;
  control_.InvokeHelper(kProbeEcho, DISPATCH_METHOD, VT_BSTR, &echoed, echoParams, L"中文", 3);
  EXPECT_EQ(echoed, L"中文中文中文");

  static const BYTE optionalParams[] = VTS_BSTR VTS_PVARIANT VTS_PVARIANT VTS_PVARIANT VTS_PVARIANT;
  LONG present = -1;
  control_.InvokeHelper(kProbeCountPresent, DISPATCH_METHOD, VT_I4, &present, optionalParams, L"x", nullptr, nullptr,
                        nullptr, nullptr);
  EXPECT_EQ(present, 0);
  VARIANT frame;
  VariantInit(&frame);
  frame.vt = VT_BSTR;
  frame.bstrVal = SysAllocString(L"_blank");
  control_.InvokeHelper(kProbeCountPresent, DISPATCH_METHOD, VT_I4, &present, optionalParams, L"x", nullptr, &frame,
                        nullptr, nullptr);
  EXPECT_EQ(present, 1);
  VariantClear(&frame);
}

TEST_F(ControlHost, RefusedCallsThrowWithTheControlsCode) {
  struct Case {
    DISPID dispid;
    bool dispatchException;
    LONG code;  // wCode of a dispatch exception, else the HRESULT
  };
  const Case cases[] = {{kProbeRefuse, true, 42}, {999, false, DISP_E_MEMBERNOTFOUND}};
  for (const Case& c : cases) {
    try {
      control_.InvokeHelper(c.dispid, DISPATCH_METHOD, VT_EMPTY, nullptr, reinterpret_cast<const BYTE*>(VTS_NONE));
      ADD_FAILURE() << "no exception for " << c.dispid;
    } catch (COleDispatchException* e) {
      EXPECT_TRUE(c.dispatchException);
      EXPECT_EQ(e->m_wCode, c.code);
      EXPECT_EQ(e->m_strDescription, L"the probe refuses");
      e->Delete();
    } catch (COleException* e) {
      EXPECT_FALSE(c.dispatchException);
      EXPECT_EQ(e->m_sc, c.code);
      e->Delete();
    }
  }
  // A value that does not fit the property.
  try {
    static const BYTE textParam[] = VTS_BSTR;
    control_.InvokeHelper(kProbeCount, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, textParam, L"many");
    ADD_FAILURE() << "a text was put into a number";
  } catch (COleException* e) {
    EXPECT_EQ(e->m_sc, DISP_E_TYPEMISMATCH);
    e->Delete();
  }
}

TEST_F(ControlHost, EventsReachTheHostsSinkMap) {
  static const BYTE fireParams[] = VTS_I4;
  control_.InvokeHelper(kProbeFire, DISPATCH_METHOD, VT_EMPTY, nullptr, fireParams, 5);
  EXPECT_EQ(host_.events, (std::vector<std::wstring>{L"5:fired", L"second"}));
}

TEST_F(ControlHost, TheControlEndsWithItsWindowAndUnknownClassesAreRefused) {
  control_.DestroyWindow();
  EXPECT_EQ(control_.m_pCtrlSite, nullptr);
  EXPECT_EQ(liveObjects_(), 0);
  try {
    control_.InvokeHelper(kProbeFire, DISPATCH_METHOD, VT_EMPTY, nullptr, nullptr);
    ADD_FAILURE() << "a call reached a control that is gone";
  } catch (COleException* e) {
    EXPECT_EQ(e->m_sc, E_NOINTERFACE);
    e->Delete();
  }

  CWnd other;
  EXPECT_FALSE(other.CreateControl(L"{3A8F2C6E-7E94-4B0D-9C15-2F6A1D7E8B40}", nullptr, WS_CHILD, CRect(0, 0, 10, 10),
                                   &host_, 1));
  EXPECT_FALSE(other.CreateControl(L"not a class", nullptr, WS_CHILD, CRect(0, 0, 10, 10), &host_, 1));
  EXPECT_EQ(other.m_hWnd, nullptr);
}

}  // namespace
