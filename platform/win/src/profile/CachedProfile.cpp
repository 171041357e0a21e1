#include "profile/CachedProfile.h"

#include "qw/Platform.h"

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
  return stamp_.exists ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
}

DWORD CachedProfile::Modify(const std::function<bool(IniDocument&)>& edit, const ProfileFile::NewFile& newFile) {
  std::lock_guard<std::mutex> guard(mutex_);
  if (const DWORD error = Refresh(); error != ERROR_SUCCESS) return error;
  if (!stamp_.exists) document_.emplace(newFile.encoding, codePage_);
  if (!edit(*document_)) return ERROR_SUCCESS;
  return WriteNow(newFile);
}

// Brings the document up to the file on disk.
DWORD CachedProfile::Refresh() {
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

DWORD CachedProfile::WriteNow(const ProfileFile::NewFile& newFile) {
  std::string bytes = document_->ToBytes();
  const timespec seen = ProfileFile::Now();
  ProfileFile::Stamp written;
  const DWORD error = file_.Replace(bytes, newFile, written);
  if (error != ERROR_SUCCESS) {
    document_.reset();
    return error;
  }
  Remember(std::move(bytes), written, seen);
  return ERROR_SUCCESS;
}

}  // namespace qw
