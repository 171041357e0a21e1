/*
 * Runs hand-made server replies through the query parser and the main window's driver handler,
 * then reads the result back from the driver table. That table is a singleton, so the steps of the
 * test depend on their order: each starts from the rows the one before it left.
 */
#include <gtest/gtest.h>

#include <string>

#include "ShellTestSupport.h"
#include "SvrQuery.h"
#include "TrakonDlg.h"
#include "VehicleDrivers.h"

namespace {

std::string DriversReply(const std::string& rows) {
  return "<Reply><StatusCode>200</StatusCode><Action>XGET_VEHICLE_DRIVERS</Action><RecordsetCount>1</RecordsetCount>"
         "<RS0><info><fields>IDNO,DriverName,DriverTele</fields><fieldtypes>1,1,1</fieldtypes></info><rows>" +
         rows + "</rows></RS0></Reply>";
}

void Answer(const std::string& reply) {
  CSvrQuery query;
  ASSERT_TRUE(query.ParseReply(reply.data(), static_cast<int>(reply.size())));
  CTrakonDlg::OnDriversReply(&query, nullptr);
}

// Gives "name/telephone", or "-" for an IDNO that is not in the table, so a missing row differs
// from an empty field.
std::wstring DriverOf(const wchar_t* idno) {
  std::wstring name;
  std::wstring telephone;
  if (!CVehicleDrivers::GetInstance()->Find(idno, &name, &telephone)) return L"-";
  return name + L"/" + telephone;
}

TEST(DriversQuery, EachAnswerReplacesTheTableAndAnEmptyOneKeepsIt) {
  shelltest::UseTestFolders();
  Answer(DriversReply("<r><c>V1</c><c>Ann</c><c>111</c></r><r><c>V2</c><c>Bob</c><c>222</c></r>"
                      "<r><c>V1</c><c>Carl</c><c>333</c></r>"));
  EXPECT_EQ(DriverOf(L"V1"), L"Ann/111") << "the first row of an IDNO stays";
  EXPECT_EQ(DriverOf(L"V2"), L"Bob/222");

  Answer("<Reply><StatusCode>200</StatusCode><Action>XGET_VEHICLE_DRIVERS</Action>"
         "<RecordsetCount>0</RecordsetCount></Reply>");
  EXPECT_EQ(DriverOf(L"V1"), L"Ann/111") << "no record set: the table stays";

  // The row has two cells for three fields, so the telephone stays empty and the driver reads
  // "Dee/".
  Answer(DriversReply("<r><c>V3</c><c>Dee</c></r>"));
  EXPECT_EQ(DriverOf(L"V1"), L"-");
  EXPECT_EQ(DriverOf(L"V3"), L"Dee/");
}

}  // namespace
