// The class library's window layer. The window classes join this header as
// they are written; for now it brings the core, synchronisation and threads.
#pragma once

#include "afx.h"
#include "afxmt.h"
#include "WinThread.h"
