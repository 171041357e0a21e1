// The push-to-talk control: a stand-in of the outside control that logs a
// radio on a serial port in to a push-to-talk service. It opens the serial
// port it is given, speaks a line protocol to the radio, reports the
// outcome through its events and records every call it is given.
//
// Serial ports: "COM<n>" is the device that ZephPttX.ini beside the library
// names under [Ports] COM<n>=<device>, else /dev/ttyS<n-1>.
//
// Members: 11 talk time limit in seconds (int), 12 language (int, 1 =
// English), 13 OpenPort(port, baud), 14 Login(address, port, id, password,
// alias, group), 15 StartAudio(), 16 EnableTalkKey(), 18 JoinGroup(group,
// id), 19 LeaveGroup(id).
// Events: 1 port opened, 2 port open failed, 3 login sent, 4 login failed,
// 5 group joined, 6 group left, 7 error (code, text), 8 call (id, name,
// group), 9 status (text), 10 member (id, state, group, kind).
#pragma once

#include <string>
#include <vector>

#include "activex/QwControl.h"

namespace zephptt {

extern const CLSID CLSID_ZephPttX;

class ZephPttControl : public CQwControl {
 public:
  ZephPttControl();
  ~ZephPttControl() override;

  // Every call taken, one line each ("13 4 115200"); the password is not kept.
  static std::wstring CallLog();

 protected:
  HRESULT OnInvoke(DISPID dispid, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO* exception) override;

 private:
  HRESULT OpenPort(DISPPARAMS* params);
  HRESULT Login(DISPPARAMS* params);
  HRESULT Group(DISPID dispid, DISPPARAMS* params);
  HRESULT Property(DISPID dispid, bool put, DISPPARAMS* params, VARIANT* result);
  bool WriteLine(const std::string& line);
  void ClosePort();
  void FireText(DISPID dispid, std::vector<std::wstring> texts);
  void FireError(int code, const std::wstring& text);

  int m_fd = -1;
  bool m_loggedIn = false;
  LONG m_talkSeconds = 0;
  LONG m_language = 0;
};

}  // namespace zephptt
