#pragma once
#include "win/base.h"
#include "win/codepage.h"
#include "win/fileapi.h"
