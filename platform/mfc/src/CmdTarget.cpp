#include "CmdTarget.h"

namespace {

UINT EntryMessage(const AFX_MSGMAP_ENTRY& entry) {
  return entry.pnRegisteredMessage ? *entry.pnRegisteredMessage : entry.nMessage;
}

bool Matches(const AFX_MSGMAP_ENTRY& entry, UINT message, int code, UINT nID) {
  return EntryMessage(entry) == message && entry.nCode == code && nID >= entry.nID && nID <= entry.nLastID;
}

}  // namespace

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap() {
  static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, nullptr, nullptr}};
  static const AFX_MSGMAP messageMap = {nullptr, entries};
  return &messageMap;
}

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const { return GetThisMessageMap(); }

const AFX_MSGMAP_ENTRY* CCmdTarget::FindEntry(UINT message, int code, UINT nID) const {
  for (const AFX_MSGMAP* map = GetMessageMap(); map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
    for (const AFX_MSGMAP_ENTRY* entry = map->lpEntries; entry->handler; ++entry) {
      if (Matches(*entry, message, code, nID)) return entry;
    }
  }
  return nullptr;
}

bool CCmdTarget::DispatchToMap(AFX_MSG_CALL& call, int code) {
  for (const AFX_MSGMAP* map = GetMessageMap(); map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
    for (const AFX_MSGMAP_ENTRY* entry = map->lpEntries; entry->handler; ++entry) {
      if (Matches(*entry, call.message, code, call.nID) && entry->handler(this, call)) return true;
    }
  }
  return false;
}

BOOL CCmdTarget::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* handlerInfo) {
  // A command's code is a WORD; a notification carries its message in the high word.
  UINT message = WM_COMMAND;
  int code = static_cast<short>(LOWORD(nCode));
  if (nCode != static_cast<int>(CN_UPDATE_COMMAND_UI) && HIWORD(nCode) != 0) message = HIWORD(nCode);
  if (handlerInfo) {
    if (!FindEntry(message, code, nID)) return FALSE;
    handlerInfo->pTarget = this;
    return TRUE;
  }
  AFX_MSG_CALL call{message, 0, 0, 0, nID, pExtra};
  return DispatchToMap(call, code);
}

const AFX_EVENTSINKMAP* CCmdTarget::GetThisEventSinkMap() {
  static const AFX_EVENTSINKMAP_ENTRY entries[] = {{0, 0, nullptr, nullptr}};
  static const AFX_EVENTSINKMAP sinkMap = {nullptr, entries};
  return &sinkMap;
}

const AFX_EVENTSINKMAP* CCmdTarget::GetEventSinkMap() const { return GetThisEventSinkMap(); }

BOOL CCmdTarget::OnEvent(UINT idCtrl, DISPID dispid, DISPPARAMS* params) {
  for (const AFX_EVENTSINKMAP* map = GetEventSinkMap(); map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
    for (const AFX_EVENTSINKMAP_ENTRY* entry = map->lpEntries; entry->handler; ++entry) {
      if (entry->nCtrlID == idCtrl && entry->dispid == dispid) return entry->handler(this, params) ? TRUE : FALSE;
    }
  }
  return FALSE;
}
