// The extended error of the common dialogs, kept per thread.
#pragma once

#include <commdlg.h>

namespace qw::commdlg {

void SetExtendedError(DWORD code);

}  // namespace qw::commdlg
