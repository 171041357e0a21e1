#pragma once
#include "afx.h"
#include "ATLComTime.h"
