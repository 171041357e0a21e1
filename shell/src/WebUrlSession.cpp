#include "WebUrlSession.h"

#include <cstring>

#include "ConfigSelvoINI.h"
#include "LangMgr.h"
#include "LogWriter.h"
#include "LoginInfo.h"
#include "SvrVersion.h"
#include "wirox.h"

namespace {

struct LangCode {
  const wchar_t* name;
  const wchar_t* code;
};

constexpr LangCode kLangCodes[] = {
    {L"chinese", L"zh"},  {L"english", L"en"}, {L"chinese traditional", L"tw"}, {L"turkey", L"tr"},
    {L"thai", L"th"},     {L"Portugues", L"pt"}, {L"russian", L"ru"},          {L"spanish", L"es"},
    {L"bulgarian", L"bg"}, {L"arabic", L"ar"},
};

const wchar_t* StartPage() {
  if (CSvrVersion::IsVersion2()) return L"vortal/index.html?userSession=";
  if (CConfigSelvoINI::GetInstance()->IsOpenDbMenu() != 0) return L"version/login.html?userSession=";
  return L"login.html?userSession=";
}

}  // namespace

CString WebLangCode(const CString& languageName) {
  for (const LangCode& entry : kLangCodes) {
    if (languageName.CompareNoCase(entry.name) == 0) return entry.code;
  }
  return L"en";
}

CString& GetWebUrlSession(CString& url, BOOL ctype) {
  char session[64];
  memset(session, 0, sizeof(session));
  WIROX_GetSession(session, sizeof(session) - 1);
  url = CLoginInfo::GetInstance()->GetWebBaseUrl();
  url += StartPage();
  url += CString(session);
  if (ctype) url += L"&ctype=1";
  url += L"&lang=";
  url += WebLangCode(CLangMgr::GetInstance()->GetCurLangName());
  // The address carries the session key, which the log must not hold.
  CString logged = url;
  const int key = logged.Find(L"userSession=");
  const int end = logged.Find(L'&', key);
  if (key >= 0) logged = logged.Left(key + 12) + L"***" + (end >= 0 ? logged.Mid(end) : CString());
  CLogWriter::GetInstance()->Log(1, L"GetWebUrlSession[%s]", logged.GetString());
  return url;
}
