#include <gtest/gtest.h>

#include "Jt1078Reassembler.h"
#include "StreamHeader.h"

using namespace mediawire;

namespace {

Frame MakeFrame(DataType type, size_t size, uint64_t ts = 40) {
  Frame frame;
  frame.type = type;
  frame.payloadType = type == DataType::Audio ? kPtG711A : kPtH264;
  frame.sim = "13800138000";
  frame.channel = 2;
  frame.timestampMs = ts;
  frame.data.resize(size);
  for (size_t i = 0; i < size; ++i) frame.data[i] = static_cast<char>(i * 7 + size);
  return frame;
}

std::string Packets(const std::vector<Frame>& frames, uint16_t start = 0) {
  std::string out;
  for (const auto& frame : frames) AppendPackets(frame, start, out);
  return out;
}

}  // namespace

TEST(Jt1078, FramesRoundTripInAnySlices) {
  const std::vector<Frame> frames = {MakeFrame(DataType::VideoI, 5000), MakeFrame(DataType::VideoP, 950),
                                     MakeFrame(DataType::Audio, 320), MakeFrame(DataType::VideoP, 951),
                                     MakeFrame(DataType::Transparent, 12)};
  const std::string wire = Packets(frames);
  for (size_t slice : {size_t(1), size_t(7), size_t(950), wire.size()}) {
    Jt1078Reassembler reassembler;
    std::vector<Frame> got;
    for (size_t at = 0; at < wire.size(); at += slice) {
      auto part = reassembler.Feed(wire.data() + at, std::min(slice, wire.size() - at));
      got.insert(got.end(), part.begin(), part.end());
    }
    ASSERT_EQ(got.size(), frames.size()) << "slice " << slice;
    for (size_t i = 0; i < frames.size(); ++i) {
      EXPECT_EQ(got[i].type, frames[i].type);
      EXPECT_EQ(got[i].data, frames[i].data);
      EXPECT_EQ(got[i].channel, 2);
      EXPECT_EQ(got[i].sim, "013800138000");
      if (frames[i].type != DataType::Transparent) {
        EXPECT_EQ(got[i].timestampMs, 40u);
      }
    }
  }
}

TEST(Jt1078, VideoHeaderHasTheStandardLayout) {
  std::string wire;
  uint16_t sequence = 0x1234;
  AppendPackets(MakeFrame(DataType::VideoI, 10), sequence, wire);
  ASSERT_EQ(wire.size(), kVideoHeader + 10);
  EXPECT_EQ(wire.substr(0, 4), "01cd");
  EXPECT_EQ(uint8_t(wire[4]), 0x81);
  EXPECT_EQ(uint8_t(wire[5]), 0x80 | kPtH264);
  EXPECT_EQ(uint8_t(wire[6]), 0x12);
  EXPECT_EQ(uint8_t(wire[7]), 0x34);
  EXPECT_EQ(uint8_t(wire[14]), 2);
  EXPECT_EQ(uint8_t(wire[15]), 0x00);
  EXPECT_EQ(uint8_t(wire[29]), 10);
  EXPECT_EQ(sequence, 0x1235);
}

TEST(Jt1078, DamagedInputLosesOnlyTheFramesItTouches) {
  const Frame big = MakeFrame(DataType::VideoI, 3000);
  const Frame small = MakeFrame(DataType::VideoP, 100);
  struct Case {
    const char* name;
    std::string wire;
    size_t frames;
  };
  std::string gap = Packets({big});
  gap.erase(kVideoHeader + kMaxBody, kVideoHeader + kMaxBody);  // the second sub-packet is lost
  std::string absurd = Packets({small});
  absurd[28] = char(0xFF);
  absurd[29] = char(0xFF);
  std::string badType = Packets({small});
  badType[15] = char(0x70);
  const std::vector<Case> cases = {
      {"garbage before", std::string(37, 'x') + Packets({small}), 1},
      {"sequence gap", gap + Packets({small}, 100), 1},
      {"absurd body length", absurd + Packets({small}, 1), 1},
      {"unknown data type", badType + Packets({small}, 1), 1},
      {"middle without first", Packets({big}).substr(kVideoHeader + kMaxBody) + Packets({small}, 9), 1},
  };
  for (const auto& c : cases) {
    Jt1078Reassembler reassembler;
    auto got = reassembler.Feed(c.wire.data(), c.wire.size());
    ASSERT_EQ(got.size(), c.frames) << c.name;
    EXPECT_EQ(got.back().data, small.data) << c.name;
  }
}

TEST(Jt1078, OverlongFramesAreDropped) {
  Jt1078Reassembler reassembler(2000);
  const std::string wire = Packets({MakeFrame(DataType::VideoI, 5000), MakeFrame(DataType::VideoP, 10)});
  auto got = reassembler.Feed(wire.data(), wire.size());
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].data.size(), 10u);
  EXPECT_EQ(reassembler.DroppedFrames(), 1u);
}

TEST(StreamHeader, ReadsOnlyWholeKnownHeaders) {
  const StreamHeader made = MakeStreamHeader(kVideoH264, 704, 576, 25, kAudioG711A);
  StreamHeader read{};
  EXPECT_TRUE(ReadStreamHeader(&made, sizeof(made), &read));
  EXPECT_EQ(read.width, 704);
  EXPECT_EQ(read.audioCodec, kAudioG711A);
  EXPECT_FALSE(ReadStreamHeader(&made, sizeof(made) - 1, &read));
  StreamHeader wrong = made;
  wrong.magic[0] = 'X';
  EXPECT_FALSE(ReadStreamHeader(&wrong, sizeof(wrong), &read));
}
