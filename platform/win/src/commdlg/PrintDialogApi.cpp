// PrintDlgW: the one printer is a PDF writer. DEVNAMES names it with the
// output file as its port; PD_RETURNDC gives a printer DC for that file.
#include <windows.h>

#include <string>

#include "CommDlgError.h"
#include "FolderListing.h"
#include "PrintDialogWindow.h"
#include "qw/ModalAnswers.h"

using namespace qw::commdlg;

namespace {

// Driver and device names go both into DEVNAMES and to CreateDCW, so the block and the DC name the
// same printer.
constexpr wchar_t kDriver[] = L"winspool";
constexpr wchar_t kDevice[] = L"PDF";
constexpr wchar_t kDefaultOutput[] = L"Print.pdf";

// The output named by an existing DEVNAMES block, else the default file.
std::wstring InitialOutput(HGLOBAL devNames) {
  // The block must be larger than the structure before its offset fields are read. DEVNAMES
  // offsets count characters from the start of the block, not bytes.
  if (devNames && GlobalSize(devNames) > sizeof(DEVNAMES)) {
    const auto* names = static_cast<const DEVNAMES*>(GlobalLock(devNames));
    const size_t chars = GlobalSize(devNames) / sizeof(wchar_t);
    std::wstring output;
    if (names && names->wOutputOffset < chars) {
      const wchar_t* text = reinterpret_cast<const wchar_t*>(names) + names->wOutputOffset;
      // Bounded by the end of the block, so text without a terminator is not read beyond it.
      output.assign(text, wcsnlen(text, chars - names->wOutputOffset));
    }
    GlobalUnlock(devNames);
    if (!output.empty()) return output;
  }
  return JoinPath(WorkingFolder(), kDefaultOutput);
}

HGLOBAL MakeDevNames(const std::wstring& output) {
  // The structure's size in characters, rounded up, is where the text starts. With a two-byte
  // wchar_t that is 4, so the driver is at 4, the device at 4 + 8 + 1 = 13 and the output at 13 +
  // 3 + 1 = 17.
  const size_t header = (sizeof(DEVNAMES) + sizeof(wchar_t) - 1) / sizeof(wchar_t);
  const std::wstring driver = kDriver;
  const std::wstring device = kDevice;
  const size_t chars = header + driver.size() + 1 + device.size() + 1 + output.size() + 1;
  // Offsets are stored as WORDs, so a block of more characters could not be described.
  if (chars > 0xFFFF) return nullptr;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, chars * sizeof(wchar_t));
  if (!block) return nullptr;
  auto* names = static_cast<DEVNAMES*>(GlobalLock(block));
  wchar_t* text = reinterpret_cast<wchar_t*>(names);
  names->wDriverOffset = static_cast<WORD>(header);
  names->wDeviceOffset = static_cast<WORD>(names->wDriverOffset + driver.size() + 1);
  names->wOutputOffset = static_cast<WORD>(names->wDeviceOffset + device.size() + 1);
  names->wDefault = DN_DEFAULTPRN;
  wcscpy(text + names->wDriverOffset, driver.c_str());
  wcscpy(text + names->wDeviceOffset, device.c_str());
  wcscpy(text + names->wOutputOffset, output.c_str());
  GlobalUnlock(block);
  return block;
}

// Gets the new block and the DC first and changes the caller's record only when both exist, so a
// failure leaves the record as it was. On success the caller owns hDevNames and hDC.
BOOL Deliver(PRINTDLGW& pd, const PrintChoice& choice) {
  HGLOBAL devNames = MakeDevNames(choice.output);
  if (!devNames) {
    SetExtendedError(CDERR_MEMALLOCFAILURE);
    return FALSE;
  }
  HDC dc = nullptr;
  if (pd.Flags & (PD_RETURNDC | PD_RETURNIC)) {
    // With both flags set, the full DC wins over the information context.
    dc = (pd.Flags & PD_RETURNDC) ? CreateDCW(kDriver, kDevice, choice.output.c_str(), nullptr)
                                  : CreateICW(kDriver, kDevice, choice.output.c_str(), nullptr);
    if (!dc) {
      // The block has not been handed over yet, so it is released here.
      GlobalFree(devNames);
      SetExtendedError(PDERR_CREATEICFAILURE);
      return FALSE;
    }
  }
  // The caller's old block is replaced, and its handle is no longer valid afterwards. The output
  // text was copied out of it earlier by InitialOutput.
  if (pd.hDevNames) GlobalFree(pd.hDevNames);
  pd.hDevNames = devNames;
  pd.hDC = dc;
  pd.nCopies = choice.copies;
  SetExtendedError(0);
  return TRUE;
}

qw::ModalRequest Request(const PRINTDLGW& pd, const std::wstring& output) {
  qw::ModalRequest request;
  request.kind = qw::ModalKind::PrintDialog;
  request.owner = pd.hwndOwner;
  // The proposed output file serves as the request's text.
  request.text = output;
  request.caption = L"Print";
  request.style = pd.Flags;
  return request;
}

}  // namespace

WIN_EXTERN_C_BEGIN

BOOL WINAPI PrintDlgW(LPPRINTDLGW pPD) {
  if (!pPD || pPD->lStructSize != sizeof(PRINTDLGW)) {
    SetExtendedError(CDERR_STRUCTSIZE);
    return FALSE;
  }
  // A copy count of 0 becomes 1, and this choice serves as the default for all three ways below.
  PrintChoice initial{InitialOutput(pPD->hDevNames), static_cast<WORD>(pPD->nCopies ? pPD->nCopies : 1)};
  // Returns the defaults at once, without asking for a scripted answer or opening a window.
  if (pPD->Flags & PD_RETURNDEFAULT) return Deliver(*pPD, initial);
  if (const auto answer = qw::TakeModalAnswer(Request(*pPD, initial.output))) {
    // Cleared so that FALSE with error 0 reads as a cancel and not as a failure.
    SetExtendedError(0);
    if (answer->cancel) return FALSE;
    // An answer without a path accepts the proposed output; the copy count stays as proposed in
    // either case.
    if (!answer->paths.empty() && !answer->paths.front().empty()) initial.output = answer->paths.front();
    return Deliver(*pPD, initial);
  }
  const auto chosen = RunPrintDialog(*pPD, initial);
  // RunPrintDialog has already set the extended error when it returns nothing.
  return chosen ? Deliver(*pPD, *chosen) : FALSE;
}

WIN_EXTERN_C_END
