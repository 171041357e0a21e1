// Language texts of the record search windows.
#pragma once

#include <afxstr.h>

CString RecLangText(int id);
