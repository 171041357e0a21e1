#include "afx.h"

HINSTANCE AfxGetInstanceHandle() { return reinterpret_cast<HINSTANCE>(GetModuleHandleW(nullptr)); }

HINSTANCE AfxGetResourceHandle() { return AfxGetInstanceHandle(); }
