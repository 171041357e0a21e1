#pragma once
#include "afx.h"
#include "ATLComTime.h"

// The class library hosts no ActiveX controls here; programs still make the
// call at start-up.
inline void AfxEnableControlContainer() {}
