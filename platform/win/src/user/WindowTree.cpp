#include "WindowTree.h"

namespace qw::user {

bool IsDescendant(HWND ancestor, HWND descendant) {
  auto& table = WindowTable::Instance();
  const Window* window = table.Find(descendant);
  while (window && window->parent) {
    if (window->parent == ancestor) return true;
    window = table.Find(window->parent);
  }
  return false;
}

bool IsVisibleInTree(const Window& window) {
  auto& table = WindowTable::Instance();
  for (const Window* current = &window; current; current = current->parent ? table.Find(current->parent) : nullptr) {
    if (!(current->style & WS_VISIBLE)) return false;
  }
  return true;
}

POINT ClientOriginOnScreen(const Window& window) {
  auto& table = WindowTable::Instance();
  POINT origin{0, 0};
  for (const Window* current = &window; current; current = current->parent ? table.Find(current->parent) : nullptr) {
    origin.x += current->rect.left + current->clientArea.left;
    origin.y += current->rect.top + current->clientArea.top;
  }
  return origin;
}

POINT WindowOriginOnScreen(const Window& window) {
  const POINT client = ClientOriginOnScreen(window);
  return POINT{client.x - window.clientArea.left, client.y - window.clientArea.top};
}

RECT WindowRectOnScreen(const Window& window) {
  const POINT origin = WindowOriginOnScreen(window);
  return RECT{origin.x, origin.y, origin.x + (window.rect.right - window.rect.left),
              origin.y + (window.rect.bottom - window.rect.top)};
}

Window& RootOf(Window& window) {
  auto& table = WindowTable::Instance();
  Window* current = &window;
  while (current->parent) {
    Window* parent = table.Find(current->parent);
    if (!parent) break;
    current = parent;
  }
  return *current;
}

}  // namespace qw::user
