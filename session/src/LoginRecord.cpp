#include "LoginRecord.h"

#include <afxadv.h>

#include "ConfigSelvoINI.h"
#include "MRUComboBox.h"

namespace {

CString Escape(const CString& text) {
  CString escaped;
  for (int i = 0; i < text.GetLength(); ++i) {
    switch (text[i]) {
      case L'%': escaped += L"%25"; break;
      case L',': escaped += L"%2C"; break;
      case L'\\': escaped += L"%5C"; break;
      default: escaped += text[i]; break;
    }
  }
  return escaped;
}

CString Unescape(const CString& text) {
  CString plain;
  for (int i = 0; i < text.GetLength(); ++i) {
    const CString code = text.Mid(i + 1, 2);
    if (text[i] == L'%' && (code == L"25" || code.CompareNoCase(L"2C") == 0 || code.CompareNoCase(L"5C") == 0)) {
      plain += code == L"25" ? L'%' : (code.CompareNoCase(L"2C") == 0 ? L',' : L'\\');
      i += 2;
    } else {
      plain += text[i];
    }
  }
  return plain;
}

}  // namespace

namespace LoginRecordText {

bool Make(const CString& user, const CString& password, const CString& server, CString& entry) {
  CString sealed;
  if (!CConfigSelvoINI::GetInstance()->SealSecret(password, sealed)) return false;
  entry = Escape(user) + L"," + sealed + L"," + Escape(server);
  return true;
}

bool Parse(const CString& entry, LoginRecord& record) {
  const int first = entry.Find(L',');
  const int second = first < 0 ? -1 : entry.Find(L',', first + 1);
  if (second < 0 || entry.Find(L',', second + 1) >= 0) return false;
  const CString user = entry.Left(first);
  const CString password = entry.Mid(first + 1, second - first - 1);
  const CString server = entry.Mid(second + 1);
  record.plain = !CConfigSelvoINI::IsSealedSecret(password);
  if (record.plain) {
    record.user = user;
    record.password = password;
    record.server = server;
    return true;
  }
  record.user = Unescape(user);
  record.server = Unescape(server);
  if (!CConfigSelvoINI::GetInstance()->OpenSecret(password, record.password)) record.password.Empty();
  return true;
}

}  // namespace LoginRecordText

void LoginRecordText::ReplacePassword(const CString& user, const CString& server, const CString& password) {
  CRecentFileList list(1, CMRUComboBox::ProfileSectionOf(kRememberedLoginSection), L"#%d", kMaxRemembered, 30);
  list.ReadList();
  bool changed = false;
  for (int i = list.GetSize() - 1; i >= 0; --i) {
    LoginRecord record;
    if (list[i].IsEmpty() || !Parse(CMRUComboBox::ShownText(list[i]), record)) continue;
    if (record.user != user || record.server != server) continue;
    CString entry;
    if (Make(user, password, server, entry)) {
      list[i] = entry;
    } else {
      list.Remove(i);
    }
    changed = true;
  }
  if (changed) list.WriteList();
}
