// Scripted answers to modal user choices for the lifetime of the object.
// Answers are used in the order queued, each by the first choice of its kind
// that opens; CancelNext answers the next choice of any kind.
#pragma once

#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "qw/ModalAnswers.h"

namespace qt {

class ModalScript {
 public:
  ModalScript();
  ~ModalScript();
  ModalScript(const ModalScript&) = delete;
  ModalScript& operator=(const ModalScript&) = delete;

  void AnswerMessageBox(int buttonId);
  void AnswerMenu(UINT commandId);
  void AnswerFileDialog(const std::wstring& path);
  void AnswerFileDialog(const std::vector<std::wstring>& paths);
  void AnswerColorDialog(COLORREF color);
  // `outputPath` names the PDF file the printer DC writes.
  void AnswerPrintDialog(const std::wstring& outputPath);
  void AnswerFolderDialog(const std::wstring& folder);
  void CancelNext();

  // Every choice that opened while the script was installed, answered or not.
  std::vector<qw::ModalRequest> Shown() const;
  size_t Pending() const;

 private:
  struct Entry {
    std::optional<qw::ModalKind> kind;  // none: any kind
    qw::ModalAnswer answer;
  };

  void Queue(std::optional<qw::ModalKind> kind, qw::ModalAnswer answer);
  std::optional<qw::ModalAnswer> Take(const qw::ModalRequest& request);

  mutable std::mutex mutex_;
  std::deque<Entry> entries_;
  std::vector<qw::ModalRequest> shown_;
};

}  // namespace qt
