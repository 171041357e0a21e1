// The dialog data exchange (DDX_) and validation (DDV_) functions that
// DoDataExchange calls. A DDX_ function moves one control's value into a
// member (saving) or back (loading); a DDV_ function checks the member that
// the DDX_ call just before it saved, and on failure shows the standard
// message and fails the exchange.
#pragma once

#include <windows.h>

#include "DataExchange.h"
#include "afx.h"
#include "OleDateTime.h"
#include "StringT.h"
#include "Time.h"

class CWnd;

// The standard messages of the exchange, with %1 and %2 for the limits.
#define AFX_IDP_PARSE_INT L"Please enter an integer."
#define AFX_IDP_PARSE_REAL L"Please enter a number."
#define AFX_IDP_PARSE_INT_RANGE L"Please enter an integer between %1 and %2."
#define AFX_IDP_PARSE_REAL_RANGE L"Please enter a number between %1 and %2."
#define AFX_IDP_PARSE_STRING_SIZE L"Enter no more than %1 characters."
#define AFX_IDP_PARSE_BYTE L"Please enter an integer between 0 and 255."
#define AFX_IDP_PARSE_UINT L"Please enter a positive integer."

// ---- Edit controls (any window text) -------------------------------------------
void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, CString& value);
void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, int& value);
// Also DWORD, which is UINT here.
void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, UINT& value);
void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, long& value);
void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, short& value);
void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, BYTE& value);
void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, float& value);
void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, double& value);

// ---- Buttons -------------------------------------------------------------------
// The check state: BST_UNCHECKED, BST_CHECKED or BST_INDETERMINATE.
void AFXAPI DDX_Check(CDataExchange* pDX, int nIDC, int& value);
// `nIDC` is the first radio button of a group (WS_GROUP); `value` the index
// of the checked button in the group, -1 for none.
void AFXAPI DDX_Radio(CDataExchange* pDX, int nIDC, int& value);

// ---- Lists ---------------------------------------------------------------------
// The selected index, -1 for none.
void AFXAPI DDX_CBIndex(CDataExchange* pDX, int nIDC, int& index);
void AFXAPI DDX_LBIndex(CDataExchange* pDX, int nIDC, int& index);
// The combo box's text; loading selects the first item starting with it,
// else puts it into the edit part.
void AFXAPI DDX_CBString(CDataExchange* pDX, int nIDC, CString& value);

// ---- Date and time pickers ---------------------------------------------------------
// Saving leaves the value alone while the picker shows no date (GDT_NONE).
void AFXAPI DDX_DateTimeCtrl(CDataExchange* pDX, int nIDC, CTime& value);
// A null COleDateTime loads as no date; no date saves as null.
void AFXAPI DDX_DateTimeCtrl(CDataExchange* pDX, int nIDC, COleDateTime& value);

// ---- Controls as objects -------------------------------------------------------------
// Subclasses control `nIDC` into `control` the first time.
void AFXAPI DDX_Control(CDataExchange* pDX, int nIDC, CWnd& control);

// ---- Validation ------------------------------------------------------------------------
// Saving: refuses a longer text. Loading: limits the edit (or combo box edit) to `nChars`.
void AFXAPI DDV_MaxChars(CDataExchange* pDX, const CString& value, int nChars);
void AFXAPI DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal);
void AFXAPI DDV_MinMaxUInt(CDataExchange* pDX, UINT value, UINT minVal, UINT maxVal);
void AFXAPI DDV_MinMaxLong(CDataExchange* pDX, long value, long minVal, long maxVal);
void AFXAPI DDV_MinMaxDWord(CDataExchange* pDX, DWORD value, DWORD minVal, DWORD maxVal);
void AFXAPI DDV_MinMaxShort(CDataExchange* pDX, short value, short minVal, short maxVal);
void AFXAPI DDV_MinMaxByte(CDataExchange* pDX, BYTE value, BYTE minVal, BYTE maxVal);
void AFXAPI DDV_MinMaxFloat(CDataExchange* pDX, float const& value, float minVal, float maxVal);
void AFXAPI DDV_MinMaxDouble(CDataExchange* pDX, double const& value, double minVal, double maxVal);
