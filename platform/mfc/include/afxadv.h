// The class library's advanced helpers: the recent-file list.
#pragma once

#include "afxwin.h"
#include "RecentFileList.h"
