// Helpers the dialogs share: trimmed edit texts, validators that put the user
// back into a bad field, message pumping, closing dialogs and a message box
// that does not block its caller.
#pragma once

#include <afxwin.h>

CString GetDlgItemTextTrimmed(CWnd* pDlg, int nID);
// Selects the edit's whole text, scrolls the caret into view and focuses it.
void SelectAndFocusEdit(CWnd* pDlg, int nID);

BOOL ValidateEditNumber(CWnd* pDlg, int nID);
BOOL ValidateEditIntRange(CWnd* pDlg, int nID, int nMin, int nMax);
BOOL ValidateEditPort(CWnd* pDlg, int nID);
// A host name the system resolves, or a dotted IPv4 address whose four parts are 0 to 255.
BOOL ValidateEditAddress(CWnd* pDlg, int nID);
BOOL ValidateEditEmail(CWnd* pDlg, int nID);
// TRUE (and the field focused) when the trimmed text is empty.
BOOL CheckEditEmpty(CWnd* pDlg, int nID);

// Leading '+', '-' and spaces in any mix, then only digits; false for an empty text.
bool IsIntegerText(LPCTSTR text);
// Three dots, none first or last, digits elsewhere, every part at most 255.
bool IsIPv4Text(const char* text);
bool IsEmailText(LPCTSTR text);

void PumpWindowMessages(HWND hWnd);
void CloseOwnProcessDialogs();
void CloseDialogsOf(HWND hWnd);
void BringWindowToFront(HWND hWnd);
int SelectComboByItemData(CComboBox* pCombo, DWORD_PTR value);
// A new block of `size` bytes holding the text in the ANSI code page; the caller frees it.
char* WideToMultiByteAlloc(LPCWSTR text, size_t size);
void ShowMessageBoxAsync(LPCTSTR text);
