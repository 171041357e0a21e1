// The device tree's stream commands of a channel: open or close its main or
// sub stream in the preview, and the audio/video property dialog that does
// either with the data type and stream chosen.
#include <afxwin.h>

#include "DlgAvProperty.h"
#include "DlgPaneDev.h"
#include "DlgPanePreview.h"
#include "DlgPaneView.h"
#include "VehicleBase.h"

namespace {

// Null while the preview does not exist or has no window yet, so callers test one pointer for all
// these cases.
CDlgPaneView* CurrentPreviewView() {
  CDlgPanePreview* preview = CDlgPanePreview::GetInstance();
  return preview != nullptr && preview->GetSafeHwnd() ? preview->GetCurrentPane() : nullptr;
}

}  // namespace

// Searches the current preview pane alone. The result is 0 when there is no view or no match.
int CDlgPaneDev::FindShownChannelWindow(int devId, int channel, int mainStream) {
  CDlgPaneView* view = CurrentPreviewView();
  int window = 0;
  return view != nullptr && view->FindChannelWindow(devId, channel, mainStream != 0, &window) ? window : 0;
}

int CDlgPaneDev::ShownChannelDataType(int devId, int channel) {
  CDlgPaneView* view = CurrentPreviewView();
  if (view == nullptr) return 0;
  int window = 0;
  for (const bool mainStream : {true, false}) {
    // The tag belongs to the latest successful search, so it is read before another one runs. The
    // main stream is tried first and wins when both streams are shown.
    if (view->FindChannelWindow(devId, channel, mainStream, &window)) return view->GetLastFoundTag();
  }
  return 0;
}

void CDlgPaneDev::OnMainStream() { ToggleStream(1); }

void CDlgPaneDev::OnSubStream() { ToggleStream(0); }

// A stream the menu found shown closes everywhere; otherwise it opens.
void CDlgPaneDev::ToggleStream(int mainStream) {
  int channel = -1;
  CVehicleBase* vehicle = GetSelectedVehicle(&channel);
  if (vehicle == nullptr) return;
  // Relies on the open flags as they were last set and does not search the preview again.
  const int shown = mainStream != 0 ? m_bMainStreamOpen : m_bSubStreamOpen;
  if (!shown) {
    PreviewSelected(mainStream, 0);
    return;
  }
  CDlgPanePreview* preview = CDlgPanePreview::GetInstance();
  // Channel starts at -1 and a stop needs a real channel, whereas opening leaves the choice of
  // channels to PreviewSelected.
  if (preview != nullptr && channel >= 0) preview->StopChannelViews(vehicle->GetMainDevId(), channel, mainStream != 0);
}

// Both pointers carry the starting choice in and the final choice out. They are written back
// whatever the result, since OnAvProperty also needs the stream after IDCANCEL.
INT_PTR CDlgPaneDev::RunAvProperty(int* dataType, int* stream) {
  CDlgAvProperty dialog(this);
  dialog.m_nDataKind = *dataType;
  dialog.m_nStream = *stream;
  const INT_PTR result = dialog.DoModal();
  *dataType = dialog.m_nDataKind;
  *stream = dialog.m_nStream;
  return result;
}

void CDlgPaneDev::OnAvProperty() {
  int channel = -1;
  CVehicleBase* vehicle = GetSelectedVehicle(&channel);
  if (vehicle == nullptr) return;
  int dataType = m_nViewDataType;
  // The dialog counts streams the other way round from PreviewSelected: 0 is main here, 1 is main
  // there. With the main stream open, stream starts as 0, and IDOK then calls PreviewSelected with
  // 1.
  int stream = m_bMainStreamOpen ? 0 : 1;
  const INT_PTR result = RunAvProperty(&dataType, &stream);
  if (result == IDOK) {
    // IDCANCEL is a command of its own that closes the chosen stream, not a way to leave things
    // unchanged. Other results, such as a dialog that failed to open, do nothing.
    PreviewSelected(stream == 0 ? 1 : 0, dataType);
  } else if (result == IDCANCEL) {
    CDlgPanePreview* preview = CDlgPanePreview::GetInstance();
    if (preview != nullptr && channel >= 0) preview->StopChannelViews(vehicle->GetMainDevId(), channel, stream == 0);
  }
}
