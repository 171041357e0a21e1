// Key-frame snapshots to JPEG files, and points from coordinate texts.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#pragma pack(push, 1)
struct tagPointD {
  double x;
  double y;
};
#pragma pack(pop)
static_assert(sizeof(tagPointD) == 16, "a point is two doubles");

// Recognises a raw video key frame (starting with 00 00 00 01), decodes it and
// writes it as a JPEG file whose path goes to jpegPath. The file stays open.
bool IFrameFileToJpeg(FILE* file, std::wstring& jpegPath);

// Two x and two y texts make the four corners of a rectangle; three or more
// make a polygon; fewer make nothing.
void MakeRectOrPolygonPoints(const std::vector<std::wstring>& xs, const std::vector<std::wstring>& ys,
                             std::vector<tagPointD>& points);

// The number list of a device record: "1,2,...,count" in a field of `size`
// bytes, cut after the last whole number that fits, always terminated.
void MakeNumberList(int count, char* field, int size);
