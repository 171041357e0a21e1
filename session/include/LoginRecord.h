// One remembered login of the login window's "user-psw-ip" list: the text
// "user,password,server". The password is kept sealed under the per-user key
// of the configuration store, and ',', '\' and '%' in the user and server
// parts are written as "%2C", "%5C" and "%25" so the three parts always come
// apart again. Entries of older builds hold all three parts as typed.
#pragma once

#include <atlstr.h>

// The profile section of the remembered logins.
constexpr wchar_t kRememberedLoginSection[] = L"user-psw-ip";
constexpr int kMaxRemembered = 30;

struct LoginRecord {
  CString user;
  CString password;  // empty when the sealed text cannot be opened
  CString server;
  bool plain = false;  // an older entry with the password in the clear
};

namespace LoginRecordText {

// False when the password cannot be sealed: nothing may be remembered then.
bool Make(const CString& user, const CString& password, const CString& server, CString& entry);
// False unless the text splits at commas into exactly three parts.
bool Parse(const CString& entry, LoginRecord& record);
// After a password change: the remembered entries of the user on the server
// in the profile take the new password (or are dropped when it cannot be sealed).
void ReplacePassword(const CString& user, const CString& server, const CString& password);

}  // namespace LoginRecordText
