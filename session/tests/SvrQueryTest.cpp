#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

#include "SessionTestSupport.h"
#include "SvrQuery.h"
#include "qt/Pump.h"
#include "wirox_testhook.h"
#include "xtTable.h"

namespace {

struct Outcome {
  int successes = 0;
  std::vector<std::wstring> failures;
};

void OnSuccess(CSvrQuery*, void* user) { ++static_cast<Outcome*>(user)->successes; }
void OnFailure(CSvrQuery*, std::wstring text, void* user) { static_cast<Outcome*>(user)->failures.push_back(text); }

std::string Reply(const std::string& body) { return "<Reply>" + body + "</Reply>"; }

const char kTable[] =
    "<info><fields>IDNO,DriverName,DriverTele</fields><fieldtypes>1,1,1</fieldtypes></info>"
    "<rows><r><c>V1</c><c>Ann</c></r></rows>";

class SvrQueryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sessiontest::UseTestFolders();
    query.SetCallbacks(OnSuccess, &outcome, OnFailure, &outcome);
    wiroxhook::ClearCalls();
  }

  // A report of the library, as its thread delivers it.
  void Deliver(int type, const std::string& data) {
    query.OnUserTransData(type, data.data(), static_cast<int>(data.size()));
    qt::PumpUntilIdle();
  }

  CSvrQuery query;
  Outcome outcome;
};

TEST(XmlRequestTest, PrintsParametersInKeyOrderWithTheActionReplacingAnyCallersAction) {
  const std::wstring text = CXmlRequest({{L"Device", L"D<1>&"}, {L"Date", L""}, {L"Action", L"mine"}},
                                        L"XGET_RECENTLY_ALARM")
                                .Build();
  EXPECT_EQ(
      L"<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<Request>\n    <Action>XGET_RECENTLY_ALARM</Action>\n"
      L"    <Date></Date>\n    <Device>D&lt;1&gt;&amp;</Device>\n</Request>\n",
      text);
}

TEST(XmlReplyTest, FieldsAreReadFromTheFirstElementByExactName) {
  CXmlReply reply;
  const std::string text =
      "<!-- c --><R><StatusCode>200</StatusCode><StatusCode>500</StatusCode><Empty/><N>abc</N></R>";
  ASSERT_TRUE(reply.Load(text, static_cast<int>(text.size())));
  EXPECT_EQ(L"200", reply.GetText(L"StatusCode", L"400"));
  EXPECT_EQ(L"", reply.GetText(L"Empty", L"x"));
  EXPECT_EQ(L"x", reply.GetText(L"statuscode", L"x"));
  EXPECT_EQ(0, reply.GetInt(L"N", 0));
  EXPECT_EQ(-1, reply.GetInt(L"Missing", -1));
  std::string nested;
  for (int i = 0; i < 5000; ++i) nested += "<a>";
  EXPECT_FALSE(reply.Load(nested, static_cast<int>(nested.size()))) << "nesting too deep is refused";
}

// "</" and "/>" that close nothing (in text, attribute values, comments and
// sections) must not buy deeper nesting; tags that do close let a long but
// shallow reply through.
TEST(XmlReplyTest, OnlyRealTagsCountTowardsTheNestingLimit) {
  auto repeat = [](const std::string& piece, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += piece;
    return text;
  };
  const std::string deep = repeat("<b>", 100000);
  const struct {
    const char* what;
    std::string text;
    bool loads;
  } cases[] = {
      {"text", "<R>" + repeat("/>", 200000) + deep, false},
      {"attribute", "<R a=\"" + repeat("</", 200000) + "\">" + deep, false},
      {"comment", "<R><!--" + repeat("</x>", 200000) + "-->" + deep, false},
      {"section", "<R><![CDATA[" + repeat("</x>", 200000) + "]]>" + deep, false},
      {"shallow", "<R>" + repeat("<r a='>'><c/><c>1</c></r>", 20000) + "</R>", true},
  };
  for (const auto& item : cases) {
    CXmlReply reply;
    EXPECT_EQ(item.loads, reply.Load(item.text, static_cast<int>(item.text.size()))) << item.what;
  }
}

TEST_F(SvrQueryTest, RepliesAreDecodedByTheirRules) {
  struct Case {
    std::string reply;
    bool ok;
    size_t tables;
    std::wstring failure;
  } cases[] = {
      {Reply("<StatusCode>200</StatusCode><Action>XGET_VEHICLE_DRIVERS</Action><RecordsetCount>3</RecordsetCount>"
             "<RS0>" + std::string(kTable) + "</RS0><RS2>" + kTable + "</RS2>"),
       true, 2, L""},
      {Reply("<StatusCode>200</StatusCode><Action>OTHER</Action><RecordsetCount>0</RecordsetCount>"), true, 2, L""},
      // A count far past the sets present costs no more than the sets present.
      {Reply("<StatusCode>200</StatusCode><Action>XGET</Action><RecordsetCount>2000000000</RecordsetCount>"
             "<RS1>" + std::string(kTable) + "</RS1><RS01>" + kTable + "</RS01><RS0>" + kTable + "</RS0><RSx/>"),
       true, 2, L""},
      {Reply("<StatusCode>200</StatusCode><Action>XGET</Action><RecordsetCount>0</RecordsetCount>"), true, 0, L""},
      {Reply("<Action>XGET</Action>"), false, 0, L""},
      {Reply("<StatusCode></StatusCode>"), false, 0, L""},
      {Reply("<StatusCode>404</StatusCode><ErrorMsg>x</ErrorMsg>"), false, 0, L"No command handler found."},
      {" <R/>", false, 0, L"Invalid data reponse."},
      {"", false, 0, L"Invalid data reponse."},
      {"<R><Unclosed></R>", false, 0, L"Failed to decode returned data."},
  };
  for (const Case& c : cases) {
    outcome = Outcome();
    Deliver(3, c.reply);
    EXPECT_EQ(c.ok ? 1 : 0, outcome.successes) << c.reply;
    EXPECT_EQ(c.tables, query.GetTables().size()) << c.reply;
    if (!c.ok) {
      ASSERT_EQ(1u, outcome.failures.size()) << c.reply;
      if (!c.failure.empty()) {
        EXPECT_EQ(c.failure, outcome.failures[0]) << c.reply;
      }
    }
  }
}

TEST_F(SvrQueryTest, FirstRefusalHandsAnEmptyTextAndDetail603KeepsItsIndex) {
  Deliver(3, Reply("<StatusCode>500</StatusCode><Detail>603</Detail><ErrorUniqueSQLIndex>7</ErrorUniqueSQLIndex>"));
  ASSERT_EQ(1u, outcome.failures.size());
  EXPECT_EQ(L"", outcome.failures[0]);
  EXPECT_EQ(7, query.GetUniqueIndexPos());
  Deliver(3, Reply("<StatusCode>500</StatusCode><Detail>603</Detail>"));
  EXPECT_EQ(-1, query.GetUniqueIndexPos());
  Deliver(3, Reply("<StatusCode>200</StatusCode><Action>XPOST</Action><ID>12</ID>"));
  EXPECT_EQ(12, query.GetReplyId());
}

TEST_F(SvrQueryTest, PartialReportsDecodeSilentlyAndLibraryFailuresAreReported) {
  Deliver(1, Reply("<StatusCode>200</StatusCode><Action>XGET</Action><RecordsetCount>1</RecordsetCount><RS0>" +
                   std::string(kTable) + "</RS0>"));
  EXPECT_EQ(0, outcome.successes);
  EXPECT_TRUE(outcome.failures.empty());
  ASSERT_NE(nullptr, query.GetFirstTable());
  EXPECT_EQ(L"none", query.GetFirstTable()->GetFieldValue(L"DriverTele", L"none")) << "a missing cell gives the default";
  EXPECT_EQ(L"Ann", query.GetFirstTable()->GetFieldValue(L"DriverName", L"none"));
  Deliver(2, "");
  ASSERT_EQ(1u, outcome.failures.size());
  EXPECT_EQ(L"Failed to get data.", outcome.failures[0]);
  Deliver(3, "<" + std::string(CSvrQuery::kMaxReplyBytes, 'x'));
  ASSERT_EQ(2u, outcome.failures.size()) << "an oversized reply is refused";
}

TEST_F(SvrQueryTest, RequestsReplaceTheirTransportAndGiveUpAfterSixRefusedStarts) {
  std::vector<DWORD> waits;
  CUserTransChannel::RetryWait() = [&waits](DWORD ms) { waits.push_back(ms); };
  query.SetParam(L"Device", L"D1");
  EXPECT_TRUE(query.SendRequest(L"XGET_RECENTLY_ALARM"));
  wiroxhook::ClearCalls();
  EXPECT_TRUE(query.SendRequest(L"XGET_RECENTLY_ALARM"));
  const auto calls = wiroxhook::Calls();
  ASSERT_GE(calls.size(), 3u);
  EXPECT_EQ("WIROX_StopUserTransparent", calls[0].substr(0, calls[0].find(' ')));
  EXPECT_EQ("WIROX_CloseUserTransparent", calls[1].substr(0, calls[1].find(' ')));
  EXPECT_TRUE(waits.empty());

  wiroxhook::SetResult("WIROX_StartUserTransparent", 1);
  EXPECT_FALSE(query.SendRequest(L"XGET_RECENTLY_ALARM"));
  ASSERT_EQ(6u, waits.size());
  EXPECT_LT(std::accumulate(waits.begin(), waits.end(), DWORD{0}), 500u) << "the UI thread waits too long";
  wiroxhook::ClearResults();
  CUserTransChannel::RetryWait() = [](DWORD ms) { Sleep(ms); };
}

}  // namespace
