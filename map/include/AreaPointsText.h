// The texts a user map object's points are sent as: comma-separated
// longitudes and latitudes, each with six decimals.
#pragma once

#include <atlstr.h>

struct _tagMyMapInfo;

CStringA FormatFloat6(float value);
// Appends to both texts; nothing is emptied first.
void AreaPointsToText(const _tagMyMapInfo& area, CStringA& longitudes, CStringA& latitudes);
