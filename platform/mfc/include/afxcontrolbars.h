// The class library's control-bar helpers: the off-screen paint DC.
#pragma once

#include "afxwin.h"
#include "MemDC.h"
