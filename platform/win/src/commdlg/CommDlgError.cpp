/*
 * Holds the last common dialog error of each thread; CommDlgExtendedError reads it without
 * clearing it.
 */
#include "CommDlgError.h"

namespace qw::commdlg {
namespace {

thread_local DWORD t_extendedError = 0;

}  // namespace

void SetExtendedError(DWORD code) { t_extendedError = code; }

}  // namespace qw::commdlg

WIN_EXTERN_C_BEGIN

DWORD WINAPI CommDlgExtendedError(void) { return qw::commdlg::t_extendedError; }

WIN_EXTERN_C_END
