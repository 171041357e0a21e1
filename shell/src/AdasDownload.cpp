/*
 * Fetches one attachment while the caller waits. DownloadAdasAttachment starts the transfer and
 * pumps messages until the callback has stored an end code or has been silent for 30 seconds. Both
 * sides share one AdasDownloadState on the caller's stack, held in atomics so that reports may
 * come from another thread.
 */
#include "AdasDownload.h"

#include <windows.h>

#include <atomic>
#include <cstring>

#include "DownFile.h"
#include "RecordedFileInfo.h"

namespace {

// A download that reports nothing for this long is given up.
constexpr ULONGLONG kAdasSilenceLimitMs = 30000;

struct AdasDownloadState {
  std::atomic<int> lastCode{0};
  std::atomic<ULONGLONG> lastReport{0};
};

int OnAdasDownloadMsg(int code, int, void* user) {
  auto* state = static_cast<AdasDownloadState*>(user);
  state->lastReport.store(GetTickCount64());
  state->lastCode.store(code);
  return 0;
}

bool AdasDownloadEnded(int code) { return code == STRELL_FILE_MSG_FINISHED || code == STRELL_FILE_MSG_FAILED; }

}  // namespace

static_assert(sizeof(RecordedFileInfo) == sizeof(RecFileInfo), "the media library takes the record as it stands");

int DownloadAdasAttachment(const RecordedFileInfo& file, const CString& localPath) {
  RecFileInfo request;
  std::memcpy(&request, &file, sizeof(request));
  AdasDownloadState state;
  state.lastReport.store(GetTickCount64());
  // Declared after state, so it is destroyed before the state that its callback writes to.
  CDownFile download(STRELL_FILE_PICTURE);
  download.SetCallback(&state, &OnAdasDownloadMsg);
  if (download.StartDownFile(&request, localPath) != 1) return IDCANCEL;
  // The caller waits as under a modal window: its messages keep flowing.
  while (!AdasDownloadEnded(state.lastCode.load()) &&
         GetTickCount64() - state.lastReport.load() < kAdasSilenceLimitMs) {
    MSG msg;
    if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) {
        // PM_REMOVE took WM_QUIT off the queue; posting it again lets the outer message loop end
        // too.
        PostQuitMessage(static_cast<int>(msg.wParam));
        break;
      }
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    } else {
      Sleep(10);
    }
  }
  download.Stop();
  // Silence, a quit or a failure leaves another code here and so counts as cancelled.
  return state.lastCode.load() == STRELL_FILE_MSG_FINISHED ? IDOK : IDCANCEL;
}
