// The class library's common controls.
#pragma once

#include <commctrl.h>

#include "ImageList.h"
#include "afxwin.h"
