#pragma once
#include <oleauto.h>

#include "afx.h"
#include "ATLComTime.h"
#include "OleException.h"

// Controls are always hosted here (CWnd::CreateControl); programs still make
// the call at start-up.
inline void AfxEnableControlContainer() {}
