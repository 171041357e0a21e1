// The address of the platform's web client for the operator already logged
// in: base address, start page, session key, client flag and language.
#pragma once

#include <atlstr.h>

// The two-letter code of a language name ("english" -> "en"); "en" for names
// outside the table.
CString WebLangCode(const CString& languageName);

CString& GetWebUrlSession(CString& url, BOOL ctype);
