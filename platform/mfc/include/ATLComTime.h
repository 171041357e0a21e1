#pragma once
#include "OleDateTime.h"
#include "OleDateTimeSpan.h"
