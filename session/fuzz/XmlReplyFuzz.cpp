// The XML query channel as the client reads the server's reply: status,
// action, record-set count, and the rows and fields of every record set. The
// input's text, as a parameter of a request, must still give a request the
// reply reader can parse.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "SvrQuery.h"
#include "xUtility.h"
#include "xtTable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  CSvrQuery query;
  if (query.ParseReply(text.data(), static_cast<int>(text.size()))) {
    for (xtTable* table : query.GetTables()) {
      for (; !table->IsEof(); table->MoveNext()) {
        for (const std::wstring& name : table->FieldNames()) {
          table->GetFieldValue(name, L"");
          table->GetFieldInt(name, 0);
        }
      }
    }
  }
  const std::wstring request = CXmlRequest({{L"Device", xUtf8ToWString(text)}}, L"XGET").Build();
  const std::string printed = xWStringToUtf8(request);
  CXmlReply reread;
  if (!reread.Load(printed, static_cast<int>(printed.size()))) std::abort();
  return 0;
}
