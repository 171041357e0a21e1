#include "qt/ModalScript.h"

#include <algorithm>

namespace qt {

ModalScript::ModalScript() {
  qw::SetModalAnswerProvider([this](const qw::ModalRequest& request) { return Take(request); });
}

ModalScript::~ModalScript() { qw::SetModalAnswerProvider({}); }

void ModalScript::AnswerMessageBox(int buttonId) {
  Queue(qw::ModalKind::MessageBox, qw::ModalAnswer{false, buttonId, {}, 0});
}

void ModalScript::AnswerMenu(UINT commandId) {
  Queue(qw::ModalKind::Menu, qw::ModalAnswer{false, static_cast<int>(commandId), {}, 0});
}

void ModalScript::AnswerFileDialog(const std::wstring& path) { AnswerFileDialog(std::vector<std::wstring>{path}); }

void ModalScript::AnswerFileDialog(const std::vector<std::wstring>& paths) {
  Queue(qw::ModalKind::FileDialog, qw::ModalAnswer{false, 0, paths, 0});
}

void ModalScript::AnswerColorDialog(COLORREF color) {
  Queue(qw::ModalKind::ColorDialog, qw::ModalAnswer{false, 0, {}, color});
}

void ModalScript::AnswerPrintDialog(const std::wstring& outputPath) {
  Queue(qw::ModalKind::PrintDialog, qw::ModalAnswer{false, 0, {outputPath}, 0});
}

void ModalScript::AnswerFolderDialog(const std::wstring& folder) {
  Queue(qw::ModalKind::FolderDialog, qw::ModalAnswer{false, 0, {folder}, 0});
}

void ModalScript::CancelNext() { Queue(std::nullopt, qw::ModalAnswer{true, 0, {}, 0}); }

std::vector<qw::ModalRequest> ModalScript::Shown() const {
  std::lock_guard lock(mutex_);
  return shown_;
}

size_t ModalScript::Pending() const {
  std::lock_guard lock(mutex_);
  return entries_.size();
}

void ModalScript::Queue(std::optional<qw::ModalKind> kind, qw::ModalAnswer answer) {
  std::lock_guard lock(mutex_);
  entries_.push_back(Entry{kind, std::move(answer)});
}

std::optional<qw::ModalAnswer> ModalScript::Take(const qw::ModalRequest& request) {
  std::lock_guard lock(mutex_);
  shown_.push_back(request);
  const auto it = std::find_if(entries_.begin(), entries_.end(),
                               [&](const Entry& entry) { return !entry.kind || *entry.kind == request.kind; });
  if (it == entries_.end()) return std::nullopt;
  qw::ModalAnswer answer = std::move(it->answer);
  entries_.erase(it);
  return answer;
}

}  // namespace qt
