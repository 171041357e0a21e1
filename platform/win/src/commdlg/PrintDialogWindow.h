// The print dialog window: the PDF printer, its output file and the number
// of copies.
#pragma once

#include <commdlg.h>

#include <optional>
#include <string>

namespace qw::commdlg {

struct PrintChoice {
  std::wstring output;  // the PDF file the printer writes
  WORD copies = 1;
};

std::optional<PrintChoice> RunPrintDialog(const PRINTDLGW& pd, const PrintChoice& initial);

}  // namespace qw::commdlg
