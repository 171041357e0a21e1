// A device variant with the base behaviour only.
#pragma once

#include "DevBase.h"

class CDevMoblie : public CDevBase {};
