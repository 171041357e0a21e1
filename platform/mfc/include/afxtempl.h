#pragma once
#include "afx.h"
#include "Array.h"
#include "List.h"
#include "Map.h"
