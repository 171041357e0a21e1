// The class library's browse edit.
#pragma once

#include "afxwin.h"
#include "MFCEditBrowseCtrl.h"
