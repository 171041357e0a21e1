/*
 * Tests the object store and the conversion to and from server records. The store tests go through
 * the process-wide instance, so they use their own ids and remove them at the end. The record
 * tests write an object out, check the raw fields or bytes, and read it back into a fresh object
 * to see what survives the trip.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "MapObjKind.h"
#include "MyMapInfo.h"

namespace {

_tagMyMapInfo MakeObject(int id, int kind, const char* name, std::vector<std::pair<float, float>> points) {
  _tagMyMapInfo object;
  object.Info.nId = id;
  object.Info.nType = kind;
  // strcpy does no bounds check, so name must fit szName together with its terminator.
  strcpy(object.Info.szName, name);
  object.Points = std::move(points);
  object.Info.nPointCount = static_cast<int32_t>(object.Points.size());
  return object;
}

std::vector<int> Ids(const std::vector<_tagMyMapInfo>& list) {
  std::vector<int> ids;
  for (const _tagMyMapInfo& item : list) ids.push_back(item.Info.nId);
  return ids;
}

TEST(MyMapStoreTest, AnObjectWithAKnownIdReplacesItAtTheEndAndRemovalLooksInEveryList) {
  CVMgrMyMapInfomation* store = CVMgrMyMapInfomation::GetInstance();
  store->AddArea(MakeObject(9001, MAP_OBJ_POLYGON, "a", {{1, 2}}));
  store->AddArea(MakeObject(9002, MAP_OBJ_CIRCLE, "b", {{3, 4}}));
  store->AddArea(MakeObject(9001, MAP_OBJ_RECTANGLE, "a2", {{5, 6}, {7, 8}}));
  std::vector<_tagMyMapInfo> areas;
  store->GetAreaList(areas);
  // Adding 9001 again erased its first entry and appended the new one, so 9002 now leads.
  EXPECT_EQ(Ids(areas), (std::vector<int>{9002, 9001}));
  _tagMyMapInfo found;
  ASSERT_TRUE(store->FindArea(9001, found));
  EXPECT_EQ(found.Info.nType, MAP_OBJ_RECTANGLE);
  EXPECT_EQ(found.Points.size(), 2u) << "copies carry their points";
  // Finding 9001 among the areas does not make it visible as a point; each lookup searches a
  // single list.
  EXPECT_FALSE(store->FindPoint(9001, found));

  store->AddPoint(MakeObject(9003, MAP_OBJ_POINT, "\xc4\xe3\xba\xc3", {{1, 1}}));
  store->AddLine(MakeObject(9004, MAP_OBJ_LINE, "route", {{1, 1}, {2, 2}}));
  EXPECT_EQ(store->GetObjectName(9001), CString(L"a2"));
  EXPECT_EQ(store->GetObjectName(9004), CString(L"route"));
  EXPECT_TRUE(store->GetObjectName(9999).IsEmpty());
  EXPECT_FALSE(store->GetObjectName(9003).IsEmpty()) << "ANSI names come out as wide text";

  for (int id : {9001, 9002, 9003, 9004}) EXPECT_TRUE(store->RemoveObject(id)) << id;
  // The loop above already removed this id, so a second removal must report failure.
  EXPECT_FALSE(store->RemoveObject(9001));
  EXPECT_FALSE(store->FindLine(9004, found));
}

TEST(MyMapRecordTest, PointTextsPairUpOnlyWhenBothGiveAsManyPieces) {
  // The first case has two longitudes against one latitude and so keeps no point. The empty middle
  // piece of "1,,3" counts as 0, while the trailing comma of "1,2," adds no piece, so both of
  // these still pair up.
  struct Case {
    const char* longitudes;
    const char* latitudes;
    std::vector<std::pair<float, float>> points;
  } cases[] = {
      {"113.5,114.25", "22.5", {}},
      {"", "", {}},
      {"1,,3", "4,5,6", {{1, 4}, {0, 5}, {3, 6}}},
      {"1,2,", "3,4", {{1, 3}, {2, 4}}},
      {"116.397128", "39.916527", {{116.397128f, 39.916527f}}},
  };
  for (const Case& c : cases) {
    // The object starts with a point at 9, 9, so a stale point would show up in the cases that
    // expect none.
    _tagMyMapInfo object = MakeObject(1, MAP_OBJ_POLYGON, "", {{9, 9}});
    object.SetPoints(c.longitudes, c.latitudes);
    EXPECT_EQ(object.Points, c.points) << c.longitudes << " / " << c.latitudes;
    EXPECT_EQ(object.Info.nPointCount, static_cast<int32_t>(c.points.size()));
  }
}

TEST(MyMapRecordTest, TheMarkerRecordCarriesEveryFieldAtItsOffset) {
  _tagMyMapInfo object = MakeObject(77, MAP_OBJ_POLYGON, "zone", {{113.95f, 22.54f}, {114.0f, 22.6f}});
  object.Info.nAreaType = 5;
  object.Info.nParam = -3;
  object.Info.bShare = 1;
  strcpy(object.Info.szColor, "00FF7F");
  strcpy(object.Info.szDesc, "depot");
  object.Info.wRadius = 300;
  object.Info.wCoordType = 2;
  object.Info.byModify = 1;
  object.Info.byWifiAttr = 0xF5;
  memset(object.Info.szParam, 0xAB, sizeof(object.Info.szParam));
  object.Info.sParam = -2;
  MapMarkerServerRecord record;
  // Filling the record with 0x55 first exposes any byte that ToServerRecord leaves unwritten, such
  // as the two at offset 670.
  memset(&record, 0x55, sizeof(record));
  object.ToServerRecord(record);
  const auto* bytes = reinterpret_cast<const uint8_t*>(&record);
  auto i32 = [&](size_t at) { int32_t v; memcpy(&v, bytes + at, 4); return v; };
  auto u16 = [&](size_t at) { uint16_t v; memcpy(&v, bytes + at, 2); return v; };
  EXPECT_EQ(i32(0), 77);
  EXPECT_EQ(i32(4), MAP_OBJ_POLYGON);
  EXPECT_EQ(i32(8), 5);
  EXPECT_EQ(i32(12), -3);
  EXPECT_EQ(i32(16), 1);
  EXPECT_STREQ(reinterpret_cast<const char*>(bytes + 20), "zone");
  // The float nearest to 113.95 prints as 113.949997 with six decimals. The offsets follow from
  // the field sizes: 52 + 256 = 308 for the latitudes, 308 + 256 = 564 for the colour, and 564 +
  // 10 = 574 for the description.
  EXPECT_STREQ(reinterpret_cast<const char*>(bytes + 52), "113.949997,114.000000");
  EXPECT_STREQ(reinterpret_cast<const char*>(bytes + 308), "22.540001,22.600000");
  EXPECT_STREQ(reinterpret_cast<const char*>(bytes + 564), "00FF7F");
  EXPECT_STREQ(reinterpret_cast<const char*>(bytes + 574), "depot");
  EXPECT_EQ(u16(638), 300);
  EXPECT_EQ(u16(640), 2);
  EXPECT_EQ(bytes[642], 1);
  EXPECT_EQ(bytes[643], 0xF5);
  EXPECT_EQ(bytes[644], 0xAB);
  // The parameter block covers 24 bytes, 644 to 667, and this is its last one.
  EXPECT_EQ(bytes[667], 0xAB);
  EXPECT_EQ(static_cast<int16_t>(u16(668)), -2);
  EXPECT_EQ(u16(670), 0) << "the record is zeroed before it is filled";

  _tagMyMapInfo back;
  back.FromServerRecord(record);
  // memcmp also compares the bytes behind each text's terminator, so those must match as well as
  // the visible text.
  EXPECT_EQ(memcmp(&back.Info, &object.Info, sizeof(back.Info)), 0) << "every field comes back";
  EXPECT_EQ(back.Points.size(), 2u);
}

TEST(MyMapRecordTest, ACircleTravelsWithItsRadiusInTheColourField) {
  _tagMyMapInfo circle = MakeObject(5, MAP_OBJ_CIRCLE, "ring", {{113.9f, 22.5f}});
  strcpy(circle.Info.szColor, "123456");
  circle.Info.nCircleRadius = 1500;
  MapMarkerServerRecord record;
  circle.ToServerRecord(record);
  EXPECT_STREQ(record.szColor, "1500");
  _tagMyMapInfo back;
  back.FromServerRecord(record);
  EXPECT_EQ(back.Info.nCircleRadius, 1500);
  // The original "123456" is lost on the way, because the radius took its place in the record.
  EXPECT_STREQ(back.Info.szColor, "FF0000");
}

TEST(MyMapRecordTest, LongPointListsAreCutInTheMarkerRecordAndKeptInTheLineRecord) {
  std::vector<std::pair<float, float>> many;
  // Each longitude takes 10 characters plus a comma, so 40 of them need 439, well over the 255
  // that fit in the marker record. The latitudes need 399.
  for (int i = 0; i < 40; ++i) many.emplace_back(113.0f + i * 0.01f, 22.0f + i * 0.01f);
  _tagMyMapInfo line = MakeObject(8, MAP_OBJ_LINE, "road", many);
  MapMarkerServerRecord record;
  line.ToServerRecord(record);
  EXPECT_EQ(strnlen(record.szLongitudes, sizeof(record.szLongitudes)), 255u);
  EXPECT_EQ(strnlen(record.szLatitudes, sizeof(record.szLatitudes)), 255u);

  // The two long texts take 110000 bytes each, so the record lives on the heap rather than the
  // stack.
  auto full = std::make_unique<MapLineServerRecord>();
  line.ToLineRecord(*full);
  EXPECT_EQ(full->Head.szLongitudes[0], 0) << "the short texts stay empty";
  EXPECT_EQ(full->Head.szLatitudes[0], 0);
  _tagMyMapInfo back;
  back.FromLineRecord(*full);
  ASSERT_EQ(back.Points.size(), many.size());
  EXPECT_NEAR(back.Points.back().first, many.back().first, 1e-5);

  // 20000 longitudes make 219999 characters, about twice what even the line record holds, so this
  // reaches its cut as well.
  std::vector<std::pair<float, float>> huge(20000, {113.123456f, 22.654321f});
  _tagMyMapInfo longLine = MakeObject(9, MAP_OBJ_LINE, "long", huge);
  longLine.ToLineRecord(*full);
  EXPECT_EQ(strnlen(full->szLongitudes, sizeof(full->szLongitudes)), 109999u) << "cut within its field";
  EXPECT_EQ(full->szLatitudes[MAP_LINE_TEXT_SIZE - 1], 0);
}

}  // namespace
