// The combo box window ("COMBOBOX"). Its items live in its list window (class
// "ComboLBox"): every item message is passed on to that window as the
// matching list box message, so a program that subclasses the list window and
// answers those messages itself decides what the combo shows and selects.
// Drop-down combos edit their text in a child "EDIT" window.
#pragma once

#include <windows.h>

#include <string>

namespace qc {

class ComboBox {
 public:
  ComboBox(HWND hwnd, const CREATESTRUCTW* create);
  LRESULT Handle(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  // Messages of the edit window, seen before the edit gets them; true when consumed.
  bool EditMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
  // The combo or its edit took the focus.
  void FocusGained();

 private:
  enum class Outcome { Ok, Cancel, Quiet };

  void GiveScrollBarsToList();
  void Create(const CREATESTRUCTW* create);
  void CreateList();
  void CreateEdit();
  DWORD ListStyle() const;
  void Layout();
  int FontHeight() const;
  int ComboHeight() const;
  RECT ButtonRect() const;
  RECT ItemRect() const;
  void ResizeToField();

  // ---- Items and selection (always through the list window's messages) -------
  LRESULT ToList(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
  std::wstring ListText(int index) const;
  int CurrentSelection() const;
  LRESULT SetSelection(int index);
  void ShowSelection();
  void SetEditText(const std::wstring& text);
  void MoveSelection(int index);
  void SelectByLetter(wchar_t character);

  // ---- Drop-down ----------------------------------------------------------------
  void ShowDropDown(bool show);
  void PlaceList();
  bool Notify(UINT code);
  // False when the parent destroyed the combo meanwhile.
  bool CloseUp(Outcome outcome);
  void OnListEvent(WPARAM event, LPARAM lParam);
  RECT DroppedRect() const;
  int DroppedWidth() const;

  // ---- Input and focus ------------------------------------------------------------
  bool OnKey(UINT vk, bool alt);
  void OnButtonDown(POINT point);
  void OnWheel(WPARAM wParam);
  void FocusLost(HWND newFocus);

  // ---- Text -------------------------------------------------------------------------
  LRESULT GetText(int size, LPWSTR buffer) const;
  LRESULT GetTextLength() const;
  LRESULT SetText(LPCWSTR text);

  void Paint();
  void DrawField(HDC dc, const RECT& field);
  LRESULT FillInfo(COMBOBOXINFO* info) const;

  int Kind() const { return static_cast<int>(style_ & 3); }
  bool IsSimple() const { return Kind() == CBS_SIMPLE; }
  bool IsDropList() const { return Kind() == CBS_DROPDOWNLIST; }
  bool OwnerDraw() const { return (style_ & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) != 0; }
  bool HasStrings() const { return !OwnerDraw() || (style_ & CBS_HASSTRINGS); }
  HFONT Font() const;

  HWND hwnd_;
  HWND list_ = nullptr;
  HWND edit_ = nullptr;
  DWORD style_;
  HFONT font_ = nullptr;
  int fieldHeight_ = 0;
  int listHeight_ = 0;
  int droppedWidth_ = 0;
  int selectionAtDrop_ = -1;
  int notifiedSelection_ = -1;
  bool dropped_ = false;
  bool extendedUI_ = false;
  bool focused_ = false;
  bool sizing_ = false;
  bool settingEditText_ = false;
};

}  // namespace qc
