// CZephPttX: the window through which the push-to-talk window hosts the
// push-to-talk control and forwards its automation calls. The login and the
// group state live in the control.
#pragma once

#include <afxwin.h>

class CZephPttX : public CWnd {
  DECLARE_DYNCREATE(CZephPttX)
 public:
  static const CLSID& GetClsid();

  BOOL Create(LPCTSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT nID);

  // Each call throws COleDispatchException when the control refuses it.
  void SetTalkSeconds(long seconds);
  void SetLanguage(long english);
  void OpenPort(long port, long baudRate);
  void Login(LPCTSTR address, long port, LPCTSTR deviceId, LPCTSTR password, LPCTSTR alias, LPCTSTR groupId);
  void StartAudio();
  void EnableTalkKey();
  void JoinGroup(LPCTSTR group, LPCTSTR deviceId);
  void LeaveGroup(LPCTSTR deviceId);
};
