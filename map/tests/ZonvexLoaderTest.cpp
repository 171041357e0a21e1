/*
 * Checks how the fence library is loaded and what answers polygons give with it, without it, or
 * with one that lacks exports. The loader is tested directly on folders with no library, a partial
 * one and the real one. Polygons use the process-wide loader instead, so a test picks the folder
 * before it makes a polygon. The last test puts random polygons to the library and to the
 * polygon's own geometry and compares the answers.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "FenceGeometry.h"
#include "FencePolygon.h"
#include "LogWriter.h"
#include "ZonvexLoader.h"
#include "qw/Paths.h"

namespace fs = std::filesystem;

namespace {

// The library's file name is appended to these without a separator, so both defined folders have
// to end in a slash.
const std::wstring kPartialFolder = qw::Utf8ToWide(ZONVEX_PARTIAL_DIR);
const std::wstring kRealFolder = qw::Utf8ToWide(ZONVEX_REAL_DIR);

// A fresh empty folder that is removed with its contents at the end of the scope. The process id
// keeps parallel runs apart, the counter keeps folders within one run apart.
class TempFolder {
 public:
  TempFolder() {
    static int counter = 0;
    m_path = fs::temp_directory_path() /
             ("zonvex-loader-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++counter));
    fs::create_directories(m_path);
  }
  ~TempFolder() { fs::remove_all(m_path); }
  const fs::path& Path() const { return m_path; }
  // The trailing slash is needed because the file name is joined on directly.
  std::wstring Wide() const { return qw::Utf8ToWide(m_path.string()) + L"/"; }

 private:
  fs::path m_path;
};

// Counts how often the text occurs in the whole log file. The log keeps lines of earlier tests, so
// an exact count is meaningful only for a line that is unique to the test, such as one naming a
// TempFolder.
int CountInRunLog(const std::wstring& line) {
  std::ifstream in(qw::ToNativePath(std::wstring(CLogWriter::GetInstance()->GetFilePath())), std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string needle = qw::WideToUtf8(line);
  int count = 0;
  for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++count;
  return count;
}

// The text is searched byte for byte, so it has to match the logged line exactly.
std::wstring MissingLine(const std::wstring& folder) {
  return L"Failed to load " + folder + L"libZonvex.so. Error=File dose not exist.";
}

TEST(ZonvexLoader, MissingLibraryAnswersTheDefaults) {
  TempFolder folder;
  CZonvexLoader loader(folder.Wide());
  EXPECT_FALSE(loader.IsLoaded());
  EXPECT_EQ(CountInRunLog(MissingLine(folder.Wide())), 1);
  EXPECT_FALSE(loader.Initialize());
  EXPECT_EQ(loader.CreateFenceChecker(), 0);
  EXPECT_EQ(loader.IsInFence(1, 25.2, 55.27), 0);
  // The default here is 1, inside, while the other queries answer 0. This call takes longitude
  // first in millionths of a degree; IsInFence takes latitude first in degrees.
  EXPECT_EQ(loader.IsInUAE(55270000, 25200000), 1);
  // These return nothing; the test shows that they can be called with no library behind them.
  loader.ResetFence(1);
  loader.AddFencePoint(1, 0, 0, 1);
  loader.FreeFenceChecker(1);
}

TEST(ZonvexLoader, FolderNamedLikeTheLibraryCountsAsMissing) {
  TempFolder folder;
  // A check that only asks whether the path exists would take this folder for the library.
  fs::create_directory(folder.Path() / "libZonvex.so");
  CZonvexLoader loader(folder.Wide());
  EXPECT_FALSE(loader.IsLoaded());
  EXPECT_EQ(CountInRunLog(MissingLine(folder.Wide())), 1);
}

TEST(ZonvexLoader, LibraryWithSomeExportsMissing) {
  CZonvexLoader loader(kPartialFolder);
  ASSERT_TRUE(loader.IsLoaded());
  // At least one, not exactly one: the folder is fixed, so other tests that load from it can log
  // the same line.
  EXPECT_GE(CountInRunLog(L"OK, " + kPartialFolder + L"libZonvex.so loaded."), 1);
  EXPECT_TRUE(loader.Initialize());
  EXPECT_EQ(loader.CreateFenceChecker(), 0);  // the export wrote a handle but failed
  EXPECT_EQ(loader.IsInFence(1, 5, 5), 0);
  EXPECT_EQ(loader.IsInUAE(0, 0), 1);
  loader.AddFencePoint(1, 0, 0, 1);
  loader.FreeFenceChecker(1);
}

TEST(ZonvexLoader, RealLibraryTestsPolygonsAndTheBoundary) {
  CZonvexLoader loader(kRealFolder);
  ASSERT_TRUE(loader.IsLoaded());
  const CZonvexLoader::FenceHandle checker = loader.CreateFenceChecker();
  ASSERT_NE(checker, 0);
  loader.ResetFence(checker);
  loader.AddFencePoint(checker, 0, 0, 0);
  loader.AddFencePoint(checker, 10, 0, 0);
  loader.AddFencePoint(checker, 10, 10, 0);
  // The final argument is 1 on the last corner only and completes the polygon, here a square from
  // 0 to 10.
  loader.AddFencePoint(checker, 0, 10, 1);
  EXPECT_EQ(loader.IsInFence(checker, 5, 5), 1);
  EXPECT_EQ(loader.IsInFence(checker, 15, 5), 0);
  EXPECT_EQ(loader.IsInFence(0, 5, 5), 0);
  EXPECT_EQ(loader.IsInUAE(55270000, 25200000), 1);
  EXPECT_EQ(loader.IsInUAE(58400000, 23600000), 0);
  loader.FreeFenceChecker(checker);
}

// Points the process-wide loader at a folder for one test.
class ProcessLoader : public ::testing::Test {
 protected:
  // The old instance has to go, since an existing one would keep the library it loaded from the
  // previous folder.
  void UseFolder(const std::wstring& folder) {
    CZonvexLoader::DestroyInstance();
    CZonvexLoader::SetLibraryFolder(folder);
  }
  // Drops the test's instance, so the next test does not inherit its library.
  void TearDown() override { UseFolder(L""); }
};

// A square of about 1.1 km by 1.1 km near Dubai.
const std::vector<FencePoint> kSquare = {{55.27, 25.20}, {55.28, 25.20}, {55.28, 25.21}, {55.27, 25.21}};

struct PolygonCase {
  double longitude;
  double latitude;
  bool inside;
};

// The second point lies 0.0001 degrees, roughly 10 m, inside the north-west corner. The four
// outside points lie to the west, east, south and north.
const PolygonCase kSquareCases[] = {
    {55.275, 25.205, true}, {55.2701, 25.2099, true}, {55.265, 25.205, false},
    {55.285, 25.205, false}, {55.275, 25.195, false}, {55.275, 25.215, false},
};

void ExpectSquareAnswers(CFencePolygon& polygon) {
  polygon.SetPoints(kSquare);
  for (const PolygonCase& c : kSquareCases) {
    const FencePoint point{c.longitude, c.latitude};
    EXPECT_EQ(polygon.IsInside(&point), c.inside ? TRUE : FALSE) << c.longitude << "," << c.latitude;
    EXPECT_EQ(polygon.IsInFence(&point, 99), c.inside ? TRUE : FALSE);
  }
}

TEST_F(ProcessLoader, WithoutTheLibraryPolygonsUseTheirOwnGeometry) {
  TempFolder folder;
  UseFolder(folder.Wide());
  CFencePolygon first;
  // A second polygon is made only to show that both share one loader: the failure is logged once.
  CFencePolygon second;
  EXPECT_FALSE(CZonvexLoader::GetInstance()->IsLoaded());
  EXPECT_EQ(CountInRunLog(MissingLine(folder.Wide())), 1);
  ExpectSquareAnswers(first);

  CFencePolygon empty;
  const FencePoint centre{55.275, 25.205};
  // A polygon without points contains nothing.
  EXPECT_FALSE(empty.IsInside(&centre));
}

TEST_F(ProcessLoader, WithTheLibraryPolygonsAskIt) {
  UseFolder(kRealFolder);
  CFencePolygon polygon;
  EXPECT_TRUE(CZonvexLoader::GetInstance()->IsLoaded());
  ExpectSquareAnswers(polygon);
}

// A library that loads but gives no checker leaves the polygons their own
// geometry, not an answer of outside for every point.
TEST_F(ProcessLoader, ALibraryWithoutAWorkingCheckerLeavesPolygonsTheirOwnGeometry) {
  UseFolder(kPartialFolder);
  CFencePolygon polygon;
  EXPECT_TRUE(CZonvexLoader::GetInstance()->IsLoaded());
  ExpectSquareAnswers(polygon);
}

// Distance in the plane from p to the segment a-b.
double SegmentDistance(const double a[2], const double b[2], const double p[2]) {
  const double dx = b[0] - a[0], dy = b[1] - a[1];
  const double length2 = dx * dx + dy * dy;
  // t is the place of p's foot along the segment, 0 at a and 1 at b. Clamping it makes the nearer
  // end count when the foot falls outside: for a=(0,0), b=(10,0), p=(13,4), t goes from 1.3 to 1
  // and the distance is 5. A segment of no length uses a and avoids dividing by zero.
  double t = length2 > 0 ? ((p[0] - a[0]) * dx + (p[1] - a[1]) * dy) / length2 : 0;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(p[0] - (a[0] + t * dx), p[1] - (a[1] + t * dy));
}

double DistanceToOutline(const std::vector<FencePoint>& polygon, const FencePoint& point) {
  double p[2];
  // The distance is wanted in metres, and a degree of longitude is shorter than one of latitude,
  // so all points are projected first.
  ProjectGaussKruger(&point, kEllipsoidWgs84, p);
  double nearest = 1e300;
  for (size_t i = 0; i < polygon.size(); ++i) {
    double a[2], b[2];
    ProjectGaussKruger(&polygon[i], kEllipsoidWgs84, a);
    // The modulo joins the last vertex to the first and closes the outline.
    ProjectGaussKruger(&polygon[(i + 1) % polygon.size()], kEllipsoidWgs84, b);
    nearest = std::min(nearest, SegmentDistance(a, b, p));
  }
  return nearest;
}

TEST_F(ProcessLoader, LibraryAndOwnGeometryAgreeAwayFromTheEdges) {
  TempFolder folder;
  // With no library in this folder the polygon falls back on its own geometry. The separate loader
  // object below has the real library, so both sides can be asked in one process.
  UseFolder(folder.Wide());
  CFencePolygon own;
  CZonvexLoader library(kRealFolder);
  const CZonvexLoader::FenceHandle checker = library.CreateFenceChecker();
  ASSERT_NE(checker, 0);

  // The fixed seed makes a failing round and probe repeatable.
  std::mt19937 random(20191021);
  std::uniform_real_distribution<double> offset(-0.02, 0.02);
  std::uniform_int_distribution<int> vertexCount(3, 8);
  int compared = 0;
  for (int round = 0; round < 200; ++round) {
    std::vector<FencePoint> polygon(static_cast<size_t>(vertexCount(random)));
    // Vertices are drawn independently, so outlines may cross themselves; the two sides have to
    // agree on those as well.
    for (FencePoint& vertex : polygon) vertex = {116.4 + offset(random), 39.9 + offset(random)};
    own.SetPoints(polygon);
    library.ResetFence(checker);
    for (size_t i = 0; i < polygon.size(); ++i) {
      // Latitude (y) goes first here, and the last vertex carries the closing 1.
      library.AddFencePoint(checker, polygon[i].y, polygon[i].x, i + 1 == polygon.size() ? 1 : 0);
    }
    for (int probe = 0; probe < 50; ++probe) {
      const FencePoint point{116.4 + offset(random), 39.9 + offset(random)};
      // Within 10 m of an edge the two calculations may differ, so such points are left out.
      if (DistanceToOutline(polygon, point) <= 10.0) continue;
      ++compared;
      EXPECT_EQ(own.IsInside(&point) != FALSE, library.IsInFence(checker, point.y, point.x) != 0)
          << "round " << round << " probe " << probe;
    }
  }
  // Of 200 * 50 = 10000 probes more than half must be left, or the agreement would show little.
  EXPECT_GT(compared, 5000);
  library.FreeFenceChecker(checker);
}

}  // namespace
