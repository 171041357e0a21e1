// The class library's OLE drag and drop and data transfer.
#pragma once

#include <ole2.h>

#include "afxwin.h"
#include "OleDataObject.h"
#include "OleDataSource.h"
#include "OleDropTarget.h"

// Initialises OLE for the calling thread; FALSE when that failed.
inline BOOL AfxOleInit() { return SUCCEEDED(::OleInitialize(nullptr)) ? TRUE : FALSE; }
