// The class library's common dialogs.
#pragma once

#include "afxwin.h"
#include "ColorDialog.h"
#include "CommonDialog.h"
#include "FileDialog.h"
#include "FolderPickerDialog.h"
#include "PrintDialog.h"
