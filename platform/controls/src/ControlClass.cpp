#include "qc/ControlClass.h"

#include <commctrl.h>

namespace qc {

ControlClass::ControlClass(LPCWSTR className, WNDPROC procedure, UINT classStyle, LPCWSTR cursor,
                           HBRUSH background) {
  WNDCLASSEXW info{};
  info.cbSize = sizeof(info);
  info.style = classStyle | CS_GLOBALCLASS;
  info.lpfnWndProc = procedure;
  info.cbWndExtra = kStateBytes;
  info.hCursor = LoadCursorW(nullptr, cursor);
  info.hbrBackground = background;
  info.lpszClassName = className;
  RegisterClassExW(&info);
}

}  // namespace qc

void WINAPI InitCommonControls(void) {}

BOOL WINAPI InitCommonControlsEx(const INITCOMMONCONTROLSEX* picce) {
  return picce && picce->dwSize == sizeof(INITCOMMONCONTROLSEX);
}
