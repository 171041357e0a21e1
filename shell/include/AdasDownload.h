// The ADAS pane's downloader: one attachment file fetched through the media
// library's file download while the caller waits with its messages pumped.
#pragma once

#include <afxstr.h>

struct RecordedFileInfo;

// IDOK when the whole file reached the local path, IDCANCEL otherwise.
int DownloadAdasAttachment(const RecordedFileInfo& file, const CString& localPath);
