// One area of the multi-area track search: the drawn map object with the
// time range the vehicles must have been inside it.
#pragma once

#include <windows.h>

#include "MyMapInfo.h"

struct _tagSearchArea {
  _tagMyMapInfo Map;
  SYSTEMTIME Start{};
  SYSTEMTIME End{};
};
