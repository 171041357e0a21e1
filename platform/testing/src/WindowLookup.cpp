#include "qt/WindowLookup.h"

#include <windows.h>

#include <cwctype>
#include <functional>
#include <vector>

namespace qt {
namespace {

using Match = std::function<bool(HWND)>;

BOOL CALLBACK CollectWindow(HWND hwnd, LPARAM param) {
  reinterpret_cast<std::vector<HWND>*>(param)->push_back(hwnd);
  return TRUE;
}

std::vector<HWND> TopLevelWindows() {
  std::vector<HWND> windows;
  EnumWindows(&CollectWindow, reinterpret_cast<LPARAM>(&windows));
  return windows;
}

std::vector<HWND> DirectChildren(HWND parent) {
  std::vector<HWND> children;
  for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    children.push_back(child);
  }
  return children;
}

HWND SearchTree(HWND root, const Match& match) {
  if (match(root)) return root;
  for (HWND child : DirectChildren(root)) {
    if (HWND found = SearchTree(child, match)) return found;
  }
  return nullptr;
}

HWND Search(HWND root, const Match& match) {
  if (root) return SearchTree(root, match);
  for (HWND top : TopLevelWindows()) {
    if (HWND found = SearchTree(top, match)) return found;
  }
  return nullptr;
}

std::wstring ClassOf(HWND hwnd) {
  wchar_t name[256] = {};
  GetClassNameW(hwnd, name, 256);
  return name;
}

std::wstring TextOf(HWND hwnd) {
  const int length = GetWindowTextLengthW(hwnd);
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  text.resize(static_cast<size_t>(GetWindowTextW(hwnd, text.data(), length + 1)));
  return text;
}

bool EqualNoCase(const std::wstring& a, const std::wstring& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::towlower(a[i]) != std::towlower(b[i])) return false;
  }
  return true;
}

}  // namespace

HWND FindWindowByClass(const std::wstring& className, HWND root) {
  return Search(root, [&](HWND hwnd) { return EqualNoCase(ClassOf(hwnd), className); });
}

HWND FindWindowByText(const std::wstring& text, HWND root) {
  return Search(root, [&](HWND hwnd) { return TextOf(hwnd) == text; });
}

HWND FindControlById(HWND parent, int id) {
  if (!parent) return nullptr;
  for (HWND child : DirectChildren(parent)) {
    if (HWND found = SearchTree(child, [id](HWND hwnd) {
          return (GetWindowLongW(hwnd, GWL_STYLE) & WS_CHILD) && GetDlgCtrlID(hwnd) == id;
        })) {
      return found;
    }
  }
  return nullptr;
}

}  // namespace qt
