#include "profile/CachedProfile.h"

#include "profile/ProfileWriter.h"
#include "qw/Paths.h"
#include "qw/Platform.h"
#include "win/kernel.h"

namespace qw {

CachedProfile::CachedProfile(std::string nativePath) : file_(std::move(nativePath)) {}

DWORD CachedProfile::Read(const std::function<void(const IniDocument&)>& read) {
  std::lock_guard<std::mutex> guard(mutex_);
  const DWORD error = Refresh();
  if (error != ERROR_SUCCESS) {
    read(IniDocument(TextEncoding::Ansi, AnsiCodePage()));
    return error;
  }
  read(*document_);
  return stamp_.exists || pending_ || writing_ ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
}

DWORD CachedProfile::Modify(const std::function<bool(IniDocument&)>& edit, const ProfileFile::NewFile& newFile) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (const DWORD error = Refresh(); error != ERROR_SUCCESS) return error;
  const bool creates = !stamp_.exists && !pending_ && !writing_;
  if (creates) document_.emplace(newFile.encoding, codePage_);
  if (!edit(*document_)) return ERROR_SUCCESS;
  newFile_ = newFile;
  const bool wasPending = pending_;
  pending_ = true;
  if (creates || !ProfileWriter::WritesBehind()) {
    while (writing_) written_.wait(lock);
    return WriteOut(lock);
  }
  if (!wasPending) ProfileWriter::Schedule(this);
  return ERROR_SUCCESS;
}

DWORD CachedProfile::Flush() {
  std::unique_lock<std::mutex> lock(mutex_);
  while (pending_ || writing_) {
    if (writing_) {
      written_.wait(lock);
    } else if (const DWORD error = WriteOut(lock); error != ERROR_SUCCESS) {
      failure_ = error;
      lock.unlock();
      Report(error);
      lock.lock();
    }
  }
  const DWORD failure = failure_;
  failure_ = ERROR_SUCCESS;
  return failure;
}

void CachedProfile::WriteBehind() {
  std::unique_lock<std::mutex> lock(mutex_);
  // A flush that is writing the file now writes the pending edit too.
  if (!pending_ || writing_) return;
  const DWORD error = WriteOut(lock);
  if (error == ERROR_SUCCESS) return;
  // Still under the lock: a flush waiting for this write returns the failure
  // only once it has been reported.
  Report(error);
  failure_ = error;
}

// Brings the document up to the file on disk. While an edit is on its way to
// the disk, the document is newer than the file.
DWORD CachedProfile::Refresh() {
  if (pending_ || writing_) return ERROR_SUCCESS;
  if (document_ && codePage_ != AnsiCodePage()) document_.reset();
  ProfileFile::Stamp now;
  if (const DWORD error = file_.CurrentStamp(now); error != ERROR_SUCCESS) {
    document_.reset();
    return error;
  }
  if (document_ && now == stamp_ && settled_) return ERROR_SUCCESS;
  std::string bytes;
  ProfileFile::Stamp stamp;
  timespec seen;
  if (const DWORD error = file_.Load(bytes, stamp, seen); error != ERROR_SUCCESS) {
    document_.reset();
    return error;
  }
  if (document_ && stamp == stamp_ && bytes == bytes_) {
    settled_ = stamp.SettledBefore(seen);
    if (settled_) bytes_.clear();
    return ERROR_SUCCESS;
  }
  Adopt(std::move(bytes), stamp, seen);
  return ERROR_SUCCESS;
}

void CachedProfile::Adopt(std::string bytes, const ProfileFile::Stamp& stamp, const timespec& seen) {
  codePage_ = AnsiCodePage();
  if (stamp.exists) {
    document_ = IniDocument::FromBytes(bytes, codePage_);
  } else {
    document_.emplace(TextEncoding::Ansi, codePage_);
  }
  Remember(std::move(bytes), stamp, seen);
}

// The document holds `bytes`, which are those of the file with `stamp`.
void CachedProfile::Remember(std::string bytes, const ProfileFile::Stamp& stamp, const timespec& seen) {
  stamp_ = stamp;
  settled_ = stamp.SettledBefore(seen);
  bytes_ = settled_ ? std::string() : std::move(bytes);
}

// Writes the pending edit without holding the lock, so that readers of the
// file go on meanwhile. A failed write leaves the document to be read again
// from the disk, unless newer edits wait to be written (they hold the failed
// one too).
DWORD CachedProfile::WriteOut(std::unique_lock<std::mutex>& lock) {
  pending_ = false;
  writing_ = true;
  std::string bytes = document_->ToBytes();
  const ProfileFile::NewFile newFile = newFile_;
  lock.unlock();
  const timespec seen = ProfileFile::Now();
  ProfileFile::Stamp written;
  const DWORD error = file_.Replace(bytes, newFile, written);
  lock.lock();
  writing_ = false;
  if (!pending_) {
    if (error == ERROR_SUCCESS) {
      Remember(std::move(bytes), written, seen);
    } else {
      document_.reset();
    }
  }
  written_.notify_all();
  return error;
}

// No caller waits for the answer of a write left to the writer: the failure
// goes to the debug output, and to the next flush of the file.
void CachedProfile::Report(DWORD error) const {
  const std::wstring message = L"WritePrivateProfileString: " + Utf8ToWide(file_.Path()) +
                               L" could not be written (error " + std::to_wstring(error) + L")\n";
  OutputDebugStringW(message.c_str());
}

}  // namespace qw
