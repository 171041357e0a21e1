#pragma once
#include "StringT.h"
#include "atlconv.h"
