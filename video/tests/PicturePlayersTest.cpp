// A preview cell's still picture: the grid pane shows a picture file in cell
// 0, drawn over the cell's video window; an unreadable file draws nothing; a
// second picture replaces the first; the picture player stays idle.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "DlgPaneView.h"
#include "PVFrameWnd.h"
#include "PicturePlay.h"
#include "PicturePlayback.h"
#include "qt/FleetFixture.h"
#include "qt/Pump.h"
#include "qt/Screenshot.h"
#include "qw/ImageCodec.h"

namespace {

namespace fs = std::filesystem;

// A BMP of one colour (0x00RRGGBB).
void WriteBmp(const fs::path& path, uint32_t rgb) {
  const std::vector<uint8_t> bytes = qw::EncodeBmp(qw::ArgbImage::Filled(8, 8, 0xFF000000u | rgb));
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
}

class PicturePlayersTest : public qt::MainWindowFixture {
 protected:
  void SetUp() override {
    qt::MainWindowFixture::SetUp();
    folder_ = fs::temp_directory_path() / ("pictures-" + std::to_string(::getpid()));
    fs::create_directories(folder_);
    main_.MoveWindow(0, 0, 640, 480);
    main_.ShowWindow(SW_SHOW);
    ASSERT_TRUE(pane_.Create(CDlgPaneView::IDD, &main_));
    pane_.MoveWindow(0, 0, 640, 480);
    pane_.ShowWindow(SW_SHOW);
    qt::PumpUntilIdle();
  }
  void TearDown() override {
    pane_.DestroyWindow();
    fs::remove_all(folder_);
    qt::MainWindowFixture::TearDown();
  }
  // The colour at the middle of cell 0's video window after a paint.
  COLORREF MiddleOfCell() {
    HWND video = pane_.GetCell(0)->GetVideoHwnd();
    ::UpdateWindow(video);
    qt::PumpUntilIdle();
    RECT client;
    ::GetClientRect(video, &client);
    return qt::PixelAt(video, client.right / 2, client.bottom / 2);
  }
  std::wstring File(const char* name) { return (folder_ / name).wstring(); }

  fs::path folder_;
  CDlgPaneView pane_;
};

TEST_F(PicturePlayersTest, CellZeroShowsThePictureAndTheNextOneReplacesIt) {
  CPVFrameWnd* cell = pane_.GetCell(0);
  ASSERT_NE(cell, nullptr);
  ASSERT_NE(cell->GetPictureHolder(), nullptr);
  EXPECT_EQ(cell->GetPicturePlayer()->IsRunning(), 0) << "never started";
  EXPECT_EQ(cell->GetPicturePlayer()->GetOwner(), cell);
  WriteBmp(folder_ / "red.bmp", 0xD02020);
  WriteBmp(folder_ / "green.bmp", 0x20C040);
  std::ofstream(folder_ / "broken.bmp") << "not a picture";

  const struct {
    const char* file;
    bool shown;
    COLORREF middle;
  } steps[] = {
      {"red.bmp", true, RGB(0xD0, 0x20, 0x20)},
      {"green.bmp", true, RGB(0x20, 0xC0, 0x40)},
      {"broken.bmp", false, RGB(0, 0, 0)},
      {"missing.bmp", false, RGB(0, 0, 0)},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.file);
    pane_.ShowPlaybackPicture(File(step.file).c_str());
    EXPECT_EQ(cell->GetMode(), CELL_MODE_PICTURE);
    EXPECT_EQ(cell->GetPictureHolder()->HasPicture(), step.shown);
    EXPECT_EQ(MiddleOfCell(), step.middle);
  }
  EXPECT_EQ(pane_.GetCell(1)->GetMode(), CELL_MODE_EMPTY) << "only cell 0";

  // The stop empties the cell; the kept picture is no longer drawn.
  pane_.ShowPlaybackPicture(File("red.bmp").c_str());
  cell->OnMenuPreviewView();
  EXPECT_EQ(cell->GetMode(), CELL_MODE_EMPTY);
  EXPECT_TRUE(cell->GetPictureHolder()->HasPicture());
  EXPECT_NE(MiddleOfCell(), RGB(0xD0, 0x20, 0x20));
}

}  // namespace
