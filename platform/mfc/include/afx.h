// The core of the class library: objects, exceptions, strings, files and times.
#pragma once

#include <windows.h>

#include "Exception.h"
#include "File.h"
#include "FileException.h"
#include "Object.h"
#include "StdioFile.h"
#include "StringT.h"
#include "Time.h"
#include "TimeSpan.h"
#include "atlconv.h"

#define ASSERT(f) ((void)0)
#define VERIFY(f) ((void)(f))
#define ASSERT_VALID(p) ((void)0)
#define ASSERT_KINDOF(c, p) ((void)0)
#define TRACE(...) ((void)0)
#define TRACE0(s) ((void)0)
#define TRACE1(s, a) ((void)0)
#define TRACE2(s, a, b) ((void)0)
#define TRACE3(s, a, b, c) ((void)0)
#define DEBUG_NEW new
#define AFXAPI
#define AFX_CDECL
#define afx_msg

HINSTANCE AfxGetInstanceHandle();
HINSTANCE AfxGetResourceHandle();
