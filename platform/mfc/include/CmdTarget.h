// CCmdTarget: an object with a message map that commands are routed to.
#pragma once

#include "EventSinkMap.h"
#include "MessageMap.h"
#include "Object.h"

class CCmdTarget : public CObject {
  DECLARE_DYNAMIC(CCmdTarget)
 public:
  // Routes a command (nCode CN_COMMAND, CN_UPDATE_COMMAND_UI or a control's
  // notification code) or a notification (MAKELONG(code, WM_NOTIFY), pExtra
  // an AFX_NOTIFY*) to this object's map. With `handlerInfo` it only answers
  // whether a handler exists.
  virtual BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* handlerInfo);

  static const AFX_MSGMAP* GetThisMessageMap();
  static const AFX_EVENTSINKMAP* GetThisEventSinkMap();

  // Calls the event sink map's handler of event `dispid` of control `idCtrl`;
  // FALSE when there is none or the arguments do not fit it.
  virtual BOOL OnEvent(UINT idCtrl, DISPID dispid, DISPPARAMS* params);

 protected:
  virtual const AFX_MSGMAP* GetMessageMap() const;
  virtual const AFX_EVENTSINKMAP* GetEventSinkMap() const;

  // The entry of this object's maps (most derived first) that handles the call.
  const AFX_MSGMAP_ENTRY* FindEntry(UINT message, int code, UINT nID) const;
  // Calls the matching entries until one handles the call; false when none did.
  bool DispatchToMap(AFX_MSG_CALL& call, int code);
};
