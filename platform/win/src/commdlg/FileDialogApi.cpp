// GetOpenFileNameW and GetSaveFileNameW: a scripted answer ends the dialog
// at once; otherwise the dialog window runs.
#include <windows.h>

#include "CommDlgError.h"
#include "FileDialogWindow.h"
#include "FileSelection.h"
#include "FolderListing.h"
#include "qw/ModalAnswers.h"

using namespace qw::commdlg;

namespace {

bool SizeIsValid(const OPENFILENAMEW* ofn) {
  // The null test comes first since the rest dereferences ofn. The second size is that of the
  // shorter structure without the fields Windows 2000 added, so those may not be read unless the
  // full size was given.
  return ofn && (ofn->lStructSize == sizeof(OPENFILENAMEW) || ofn->lStructSize == OPENFILENAME_SIZE_VERSION_400W);
}

qw::ModalRequest Request(const OPENFILENAMEW& ofn, bool save) {
  qw::ModalRequest request;
  request.kind = qw::ModalKind::FileDialog;
  request.owner = ofn.hwndOwner;
  request.text = ofn.lpstrFile ? ofn.lpstrFile : L"";
  // An empty title counts as none, just as in RunFileDialog, so a script sees the caption the
  // window would have.
  request.caption = ofn.lpstrTitle && *ofn.lpstrTitle ? ofn.lpstrTitle : DefaultFileDialogTitle(save);
  request.style = ofn.Flags;
  return request;
}

// Names without a folder are in the folder the dialog would open in.
std::vector<std::wstring> ScriptedPaths(const qw::ModalAnswer& answer, const OPENFILENAMEW& ofn) {
  std::vector<std::wstring> paths;
  for (const auto& path : answer.paths) {
    if (path.empty()) continue;
    paths.push_back(WithDefaultExtension(JoinPath(InitialFolder(ofn), path), ofn.lpstrDefExt));
  }
  return paths;
}

BOOL RunFileNameDialog(LPOPENFILENAMEW ofn, bool save) {
  if (!SizeIsValid(ofn)) {
    SetExtendedError(CDERR_STRUCTSIZE);
    return FALSE;
  }
  if (const auto answer = qw::TakeModalAnswer(Request(*ofn, save))) {
    SetExtendedError(0);
    // Scripted paths do not pass through Accept, so its questions about missing files and
    // overwriting are not asked.
    return !answer->cancel && StoreFileSelection(*ofn, ScriptedPaths(*answer, *ofn));
  }
  const auto chosen = RunFileDialog(*ofn, save);
  // A cancel and a failed window both give nullopt; RunFileDialog has already set the extended
  // error that tells them apart.
  return chosen && StoreFileSelection(*ofn, *chosen);
}

}  // namespace

WIN_EXTERN_C_BEGIN

BOOL WINAPI GetOpenFileNameW(LPOPENFILENAMEW lpofn) { return RunFileNameDialog(lpofn, false); }

BOOL WINAPI GetSaveFileNameW(LPOPENFILENAMEW lpofn) { return RunFileNameDialog(lpofn, true); }

WIN_EXTERN_C_END
