// Dialogs of the UI kit: the message tip, the pop-up container and the loading pop-up.
#include <windows.h>

#include "ResourceSections.h"
#include "qw/Resources.h"

namespace {

constexpr DWORD kPopupStyle = WS_POPUP | WS_CLIPCHILDREN | DS_SETFONT;

qw::DialogControl HiddenButton(int id, const wchar_t* text, int x) {
  return {L"BUTTON", id, BS_OWNERDRAW | WS_TABSTOP, 0, {x, 100, 50, 14}, text};
}

}  // namespace

void RegisterUiKitResources() {
  qw::DialogTemplate tip;
  tip.style = kPopupStyle;
  tip.rect = {0, 0, 220, 122};
  tip.fontFace = L"Tahoma";
  // In the order the buttons stand, which Tab follows.
  tip.controls = {HiddenButton(IDOK, L"OK", 20), HiddenButton(7, L"No", 85), HiddenButton(IDCANCEL, L"Cancel", 150)};
  qw::RegisterDialogTemplate(283, tip);

  qw::DialogTemplate container;
  container.style = kPopupStyle;
  container.rect = {0, 0, 200, 150};
  container.fontFace = L"Tahoma";
  qw::RegisterDialogTemplate(454, container);

  qw::DialogTemplate loading;
  loading.style = WS_CHILD | DS_SETFONT;
  loading.rect = {0, 0, 67, 61};
  loading.fontFace = L"Tahoma";
  loading.controls = {{L"STATIC", 1439, SS_NOTIFY | WS_VISIBLE, 0, {0, 0, 76, 70}, L""},
                      {L"STATIC", 342, SS_CENTER, 0, {0, 44, 67, 8}, L"Static"}};
  qw::RegisterDialogTemplate(342, loading);
}
