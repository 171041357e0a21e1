// The class library's window layer: windows and message maps, device
// contexts and GDI objects, geometry, threads and the application.
#pragma once

#include "afx.h"
#include "afxmt.h"
#include "CmdTarget.h"
#include "CmdUI.h"
#include "DC.h"
#include "GdiObject.h"
#include "MessageMap.h"
#include "Point.h"
#include "Rect.h"
#include "Size.h"
#include "WinApp.h"
#include "WaitCursor.h"
#include "WinThread.h"
#include "Wnd.h"
