/*
 * Keeps a process-wide table of per-dialog state, keyed by window handle and guarded by one mutex.
 * Readers get a copy, so changes reach the table through the setters, which ignore a dialog that
 * was not stored first. The entry owns its font until it is forgotten.
 */
#include "DialogState.h"

#include <map>
#include <mutex>

namespace qw::dialogs {
namespace {

std::mutex g_mutex;
std::map<HWND, DialogState> g_states;

}  // namespace

void StoreDialogState(HWND dialog, const DialogState& state) {
  std::lock_guard lock(g_mutex);
  g_states[dialog] = state;
}

bool FindDialogState(HWND dialog, DialogState* state) {
  std::lock_guard lock(g_mutex);
  const auto it = g_states.find(dialog);
  if (it == g_states.end()) return false;
  *state = it->second;
  return true;
}

void SetDefaultId(HWND dialog, int id) {
  std::lock_guard lock(g_mutex);
  const auto it = g_states.find(dialog);
  if (it != g_states.end()) it->second.defaultId = id;
}

void SetSavedFocus(HWND dialog, HWND control) {
  std::lock_guard lock(g_mutex);
  const auto it = g_states.find(dialog);
  if (it != g_states.end()) it->second.focus = control;
}

bool MarkEnded(HWND dialog, INT_PTR result) {
  std::lock_guard lock(g_mutex);
  const auto it = g_states.find(dialog);
  if (it == g_states.end()) return false;
  it->second.ended = true;
  it->second.result = result;
  return true;
}

void ForgetDialogState(HWND dialog) {
  // The font handle is carried out of the locked block, so GDI is called without the mutex held
  // and after the entry is gone.
  HFONT font = nullptr;
  {
    std::lock_guard lock(g_mutex);
    const auto it = g_states.find(dialog);
    if (it == g_states.end()) return;
    font = it->second.font;
    g_states.erase(it);
  }
  if (font) DeleteObject(font);
}

}  // namespace qw::dialogs
