// The remembered logins of the login window as the profile hands them back:
// each line of the input is one entry of the "user-psw-ip" list. An entry
// that parses is remembered again from its user and server, and that entry
// must come apart into the same user and server with the password intact.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "ConfigSelvoINI.h"
#include "FuzzScratch.h"
#include "LoginRecord.h"
#include "MRUComboBox.h"
#include "xUtility.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const std::filesystem::path folder = FuzzScratch::Path("login");
  std::filesystem::create_directories(folder);
  const CString data = CString(folder.wstring().c_str()) + L"\\";
  CConfigSelvoINI::GetInstance()->SetFolder(data, data);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::wstring text = xUtf8ToWString(std::string(reinterpret_cast<const char*>(data), size));
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find(L'\n', start);
    if (end == std::wstring::npos) end = text.size();
    const CString entry(text.substr(start, end - start).c_str());
    start = end + 1;
    LoginRecord record;
    if (!LoginRecordText::Parse(CMRUComboBox::ShownText(entry), record)) continue;
    CString remembered;
    if (!LoginRecordText::Make(record.user, L"Quiet-Meadow-42", record.server, remembered)) std::abort();
    LoginRecord again;
    if (!LoginRecordText::Parse(CMRUComboBox::ShownText(remembered), again)) std::abort();
    if (again.user != record.user || again.server != record.server || again.password != L"Quiet-Meadow-42" ||
        again.plain) {
      std::abort();
    }
  }
  return 0;
}
