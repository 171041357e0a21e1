#pragma once
#include "win/base.h"
