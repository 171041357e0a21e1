/*
 * Wraps a push-to-talk ActiveX control as an MFC window. Create instantiates the control by its
 * class id and has to succeed before the other methods are used. These forward their arguments to
 * the control through OLE automation, by dispatch id, and return no result.
 */
#include "ZephPttX.h"

#include <afxdisp.h>

namespace {
// The numbers are the control's own dispatch ids and must match its type library; they cannot be
// renumbered here.
enum : DISPID {
  DISPID_PTT_TALK_SECONDS = 11,
  DISPID_PTT_LANGUAGE = 12,
  DISPID_PTT_OPEN_PORT = 13,
  DISPID_PTT_LOGIN = 14,
  DISPID_PTT_START_AUDIO = 15,
  DISPID_PTT_ENABLE_TALK_KEY = 16,
  DISPID_PTT_JOIN_GROUP = 18,
  DISPID_PTT_LEAVE_GROUP = 19,
};
}  // namespace

IMPLEMENT_DYNCREATE(CZephPttX, CWnd)

const CLSID& CZephPttX::GetClsid() {
  static const CLSID clsid = {0xF14C33DB, 0x83D1, 0x4D3D, {0x82, 0x6F, 0x85, 0x08, 0x2C, 0x76, 0xA0, 0x12}};
  return clsid;
}

BOOL CZephPttX::Create(LPCTSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT nID) {
  return CreateControl(GetClsid(), windowName, style, rect, parent, nID);
}

void CZephPttX::SetTalkSeconds(long seconds) { SetProperty(DISPID_PTT_TALK_SECONDS, VT_I4, seconds); }

void CZephPttX::SetLanguage(long english) { SetProperty(DISPID_PTT_LANGUAGE, VT_I4, english); }

void CZephPttX::OpenPort(long port, long baudRate) {
  // The VTS codes are string literals that join into one list. InvokeHelper takes variable
  // arguments, so the compiler cannot check that their number, order and types match this list.
  static const BYTE params[] = VTS_I4 VTS_I4;
  InvokeHelper(DISPID_PTT_OPEN_PORT, DISPATCH_METHOD, VT_EMPTY, nullptr, params, port, baudRate);
}

void CZephPttX::Login(LPCTSTR address, long port, LPCTSTR deviceId, LPCTSTR password, LPCTSTR alias,
                      LPCTSTR groupId) {
  static const BYTE params[] = VTS_BSTR VTS_I4 VTS_BSTR VTS_BSTR VTS_BSTR VTS_BSTR;
  InvokeHelper(DISPID_PTT_LOGIN, DISPATCH_METHOD, VT_EMPTY, nullptr, params, address, port, deviceId, password, alias,
               groupId);
}

// A method without arguments passes a null parameter list.
void CZephPttX::StartAudio() { InvokeHelper(DISPID_PTT_START_AUDIO, DISPATCH_METHOD, VT_EMPTY, nullptr, nullptr); }

void CZephPttX::EnableTalkKey() {
  InvokeHelper(DISPID_PTT_ENABLE_TALK_KEY, DISPATCH_METHOD, VT_EMPTY, nullptr, nullptr);
}

void CZephPttX::JoinGroup(LPCTSTR group, LPCTSTR deviceId) {
  static const BYTE params[] = VTS_BSTR VTS_BSTR;
  InvokeHelper(DISPID_PTT_JOIN_GROUP, DISPATCH_METHOD, VT_EMPTY, nullptr, params, group, deviceId);
}

void CZephPttX::LeaveGroup(LPCTSTR deviceId) {
  static const BYTE params[] = VTS_BSTR;
  InvokeHelper(DISPID_PTT_LEAVE_GROUP, DISPATCH_METHOD, VT_EMPTY, nullptr, params, deviceId);
}
