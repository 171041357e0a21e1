/*
 * Feeds hand-built records to DoMapTab and checks which list of the shared map store they reach
 * and which messages are posted, then checks how the Tomtom page is filled from its template. The
 * first argument picks the form: 4 is the short record, 5 the long one and 7 the object, while 2
 * and 3 come without data and post a load stage. The store outlives a single test, so records get
 * ids from UniqueId and are looked up by id, never by position.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ConfigSelvoINI.h"
#include "LoadThread.h"
#include "MyMapInfo.h"
#include "SessionTestSupport.h"
#include "TomtomMapPage.h"
#include "qt/MessageRecorder.h"
#include "qt/Pump.h"

namespace {

// A short-form record (672 bytes) with its object type, colour field and lists.
std::vector<char> ShortRecord(int id, int type, const char* color, const char* list1, const char* list2) {
  // The id lies at 0, the type at 4, the name at 20, the lists at 52 and 308, the colour at 564
  // and the text at 574. Each list has 256 bytes, since 52 + 256 = 308, and strcpy does not check
  // that the given text fits.
  std::vector<char> record(672, 0);
  memcpy(record.data(), &id, 4);
  memcpy(record.data() + 4, &type, 4);
  strcpy(record.data() + 20, "name");
  strcpy(record.data() + 52, list1);
  strcpy(record.data() + 308, list2);
  // Ten bytes reach exactly up to the text at 574, and strncpy fills a shorter colour with zeros.
  strncpy(record.data() + 564, color, 10);
  memset(record.data() + 574, 't', 64);  // text without a terminating zero
  return record;
}

// The pointer leads into the caller's vector, so that copy must stay in a variable for as long as
// the result is used.
const _tagMyMapInfo* FindById(const std::vector<_tagMyMapInfo>& list, int id) {
  for (const _tagMyMapInfo& info : list) {
    if (info.Info.nId == id) return &info;
  }
  return nullptr;
}

class MapTabTest : public ::testing::Test {
 protected:
  void SetUp() override { loader.SetNotify(window.hwnd(), WM_MSG_LOAD); }
  qt::MessageRecorder window;
  CLoadThread loader;
  CVMgrMyMapInfomation* store = CVMgrMyMapInfomation::GetInstance();
};

TEST_F(MapTabTest, AnObjectCountPastTheLargestAnswerIsCut) {
  const int id = sessiontest::UniqueId(), type = 3, count = INT32_MAX;
  // Room for the 208-byte head and MAP_MAX_POINT_COUNT points of 8 bytes. The count at 204 claims
  // INT32_MAX, so it has to be cut before the points are read or the read would leave the buffer.
  std::vector<char> object(208 + MAP_MAX_POINT_COUNT * 8, 0);
  memcpy(object.data(), &id, 4);
  memcpy(object.data() + 4, &type, 4);
  memcpy(object.data() + 204, &count, 4);
  loader.DoMapTab(7, object.data());
  const std::vector<_tagMyMapInfo> areas = store->CopyAreas();
  const _tagMyMapInfo* area = FindById(areas, id);
  ASSERT_NE(nullptr, area);
  EXPECT_EQ(static_cast<size_t>(MAP_MAX_POINT_COUNT), area->Points.size());
}

TEST_F(MapTabTest, RecordsLandInTheListOfTheirFormAndType) {
  const int base = sessiontest::UniqueId();
  // The lists hold the first and the second coordinates separately, so the point at index 1 is
  // (2.5, 4.5).
  std::vector<char> point = ShortRecord(base + 1, 1, "00FF00", "1.5,2.5", "3.5,4.5");
  std::vector<char> lineShort = ShortRecord(base + 2, 9, "FF0000", "1", "2");
  // In this type 10 record the colour field carries a number: 1234567 becomes the circle radius,
  // and the colour is expected as FF0000.
  std::vector<char> numbered = ShortRecord(base + 3, 10, "1234567", "", "");
  loader.DoMapTab(4, point.data());
  loader.DoMapTab(4, lineShort.data());
  loader.DoMapTab(4, numbered.data());

  // An object of type 9 lands among the lines, although the short record of type 9 above is an
  // area.
  std::vector<char> object(208 + 2 * 8, 0);
  const int objectId = base + 4, objectType = 9, count = 2;
  memcpy(object.data(), &objectId, 4);
  memcpy(object.data() + 4, &objectType, 4);
  memcpy(object.data() + 204, &count, 4);
  const float pairs[4] = {1, 2, 3, 4};
  memcpy(object.data() + 208, pairs, sizeof(pairs));
  loader.DoMapTab(7, object.data());
  // Just the head, with the count at 204 left zero. Nothing lies behind it to read, and the area
  // is still stored, without points.
  std::vector<char> bare(208, 0);
  const int bareId = base + 5, bareType = 3;
  memcpy(bare.data(), &bareId, 4);
  memcpy(bare.data() + 4, &bareType, 4);
  loader.DoMapTab(7, bare.data());
  // A record form without data must be passed over. The check at the end shows that this posts
  // nothing either.
  loader.DoMapTab(4, nullptr);

  const std::vector<_tagMyMapInfo> points = store->CopyPoints();
  const std::vector<_tagMyMapInfo> areas = store->CopyAreas();
  const std::vector<_tagMyMapInfo> lines = store->CopyLines();
  const _tagMyMapInfo* p = FindById(points, base + 1);
  ASSERT_NE(nullptr, p);
  ASSERT_EQ(2u, p->Points.size());
  EXPECT_FLOAT_EQ(2.5f, p->Points[1].first);
  EXPECT_FLOAT_EQ(4.5f, p->Points[1].second);
  EXPECT_EQ(63u, strnlen(p->Info.szDesc, sizeof(p->Info.szDesc))) << "the text is cut within its field";
  EXPECT_NE(nullptr, FindById(areas, base + 2)) << "short-form type 9 is an area";
  const _tagMyMapInfo* n = FindById(areas, base + 3);
  ASSERT_NE(nullptr, n);
  EXPECT_EQ(1234567, n->Info.nCircleRadius);
  EXPECT_STREQ("FF0000", n->Info.szColor);
  const _tagMyMapInfo* line = FindById(lines, base + 4);
  ASSERT_NE(nullptr, line);
  EXPECT_EQ(2u, line->Points.size());
  const _tagMyMapInfo* area = FindById(areas, base + 5);
  ASSERT_NE(nullptr, area);
  EXPECT_TRUE(area->Points.empty());
  // A posted message reaches the recorder only through the pump, so looking earlier would prove
  // nothing.
  qt::PumpUntilIdle();
  EXPECT_TRUE(window.MessagesOf(WM_MSG_LOAD).empty()) << "records post nothing";
}

TEST_F(MapTabTest, LongFormReadsItsListsWithinTheirFields) {
  const int id = sessiontest::UniqueId();
  std::vector<char> record(672 + 2 * 110000, 0);
  std::vector<char> head = ShortRecord(id, 2, "FF00FF", "9", "9");
  memcpy(record.data(), head.data(), head.size());
  // Both lists fill their fields without a terminating zero: "1,1,...,1,".
  for (size_t i = 0; i < 2 * 110000; i += 2) memcpy(record.data() + 672 + i, "1,", 2);
  loader.DoMapTab(5, record.data());
  const std::vector<_tagMyMapInfo> lines = store->CopyLines();
  const _tagMyMapInfo* line = FindById(lines, id);
  ASSERT_NE(nullptr, line);
  // Each field of 110000 bytes holds 55000 times "1,". Running on into the second list would give
  // more points, and counting the empty piece after the last comma would give 55001.
  EXPECT_EQ(55000u, line->Points.size()) << "each list is read within its own field, its empty last piece no point";
  loader.DoMapTab(3, nullptr);
  loader.DoMapTab(2, nullptr);
  qt::PumpUntilIdle();
  const auto stages = window.MessagesOf(WM_MSG_LOAD);
  ASSERT_EQ(2u, stages.size());
  EXPECT_EQ(static_cast<WPARAM>(LOAD_MAY_MAP_SUC), stages[0].wParam);
  EXPECT_EQ(static_cast<WPARAM>(LOAD_FAILED), stages[1].wParam);
}

TEST(TomtomMapPageTest, PlaceholdersAreReplacedByTheirEscapedValues) {
  sessiontest::UseTestFolders();
  CConfigSelvoINI* config = CConfigSelvoINI::GetInstance();
  config->SetMapTomtomKey(L"k&<\"1\">");
  config->SetMapTomtomAerialApikey1(L"K1");
  config->SetMapTomtomServerurl(L"");
  // The key is used twice to show that every occurrence is filled. An empty setting leaves nothing
  // in its place, and the unknown [TOMTOM_X] stays as it stands.
  EXPECT_EQ("a=k&amp;&lt;&quot;1&quot;&gt; b=k&amp;&lt;&quot;1&quot;&gt; c=K1 d= [TOMTOM_X]",
            FillTomtomTemplate("a=[TOMTOM_KEY] b=[TOMTOM_KEY] c=[TOMTOM_KEY_1] d=[TOMTOM_URL] [TOMTOM_X]"));

  WriteTomtomMapPage();
  const CStringA narrow(GetTomtomMapPagePath());
  std::string path(static_cast<const char*>(narrow));
  // The path is brought to forward slashes before the standard stream opens it.
  for (char& c : path) c = c == '\\' ? '/' : c;
  std::ifstream page(path);
  ASSERT_TRUE(page.good()) << "the page is written below the user's data folder even without a template";
  std::stringstream text;
  text << page.rdbuf();
  EXPECT_EQ("", text.str());
}

}  // namespace
