// The class library's common controls.
#pragma once

#include <commctrl.h>

#include "ImageList.h"
#include "afxwin.h"
#include "ListCtrl.h"
#include "HeaderCtrl.h"
#include "TreeCtrl.h"
#include "SliderCtrl.h"
#include "ProgressCtrl.h"
#include "SpinButtonCtrl.h"
#include "TabCtrl.h"
#include "DateTimeCtrl.h"
#include "HotKeyCtrl.h"
#include "LinkCtrl.h"
#include "ToolTipCtrl.h"
#include "RichEditCtrl.h"
#include "MFCEditBrowseCtrl.h"
