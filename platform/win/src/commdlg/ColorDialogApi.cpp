// ChooseColorW: a scripted answer ends the dialog at once; otherwise the
// colour dialog window runs.
#include <windows.h>

#include "ColorDialogWindow.h"
#include "CommDlgError.h"
#include "qw/ModalAnswers.h"

using namespace qw::commdlg;

WIN_EXTERN_C_BEGIN

BOOL WINAPI ChooseColorW(LPCHOOSECOLORW lpcc) {
  // The size is checked before any other field is read, and only an exact match passes.
  if (!lpcc || lpcc->lStructSize != sizeof(CHOOSECOLORW)) {
    SetExtendedError(CDERR_STRUCTSIZE);
    return FALSE;
  }
  qw::ModalRequest request;
  request.kind = qw::ModalKind::ColorDialog;
  request.owner = lpcc->hwndOwner;
  request.caption = L"Color";
  request.style = lpcc->Flags;
  if (const auto answer = qw::TakeModalAnswer(request)) {
    SetExtendedError(0);
    // A scripted cancel leaves rgbResult alone and the extended error at 0, as a user's cancel
    // does.
    if (answer->cancel) return FALSE;
    lpcc->rgbResult = answer->color;
    return TRUE;
  }
  const auto chosen = RunColorDialog(*lpcc);
  // RunColorDialog has already set the extended error, for a cancel as for a failure.
  if (!chosen) return FALSE;
  lpcc->rgbResult = *chosen;
  return TRUE;
}

WIN_EXTERN_C_END
