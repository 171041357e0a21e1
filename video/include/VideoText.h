// Language texts of the video windows, by number.
#pragma once

#include <atlstr.h>

CString VideoLangText(int id);
