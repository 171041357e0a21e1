// The GDI+ picture classes: images and bitmaps from files and streams, their
// frames and frame delays, saving through the BMP, JPEG and PNG encoders, and
// drawing onto device contexts and bitmaps.
#pragma once

#include <memory>
#include <vector>

#include "objbase.h"
#include "objidl.h"
#include "windows.h"

// C linkage keeps the exported names unmangled, and default visibility keeps them reachable when
// the library is built with hidden symbols.
#define GDIPLUS_API extern "C" __attribute__((visibility("default")))

// The one-declaration form of extern "C" makes these declarations, not definitions, so the library
// has to define each GUID once and the callers share it. They sit at global scope, and the using
// lines below repeat four of them inside Gdiplus; the ImageFormat names are not among those.
GDIPLUS_API const GUID FrameDimensionTime;
GDIPLUS_API const GUID FrameDimensionPage;
GDIPLUS_API const GUID FrameDimensionResolution;
GDIPLUS_API const GUID EncoderQuality;
GDIPLUS_API const GUID ImageFormatBMP;
GDIPLUS_API const GUID ImageFormatJPEG;
GDIPLUS_API const GUID ImageFormatPNG;
GDIPLUS_API const GUID ImageFormatGIF;
GDIPLUS_API const GUID ImageFormatIcon;

namespace qw {
// These stay incomplete here, so code including this header can hold pointers and references to
// them but cannot create, copy or delete one.
struct ArgbImage;
struct ImageFrames;
}

namespace Gdiplus {

using ::EncoderQuality;
using ::FrameDimensionPage;
using ::FrameDimensionResolution;
using ::FrameDimensionTime;

typedef float REAL;
typedef DWORD ARGB;
typedef INT PixelFormat;
typedef ULONG PROPID;

// Ok is zero, so a Status used as a condition is true on failure.
enum Status {
  Ok = 0,
  GenericError = 1,
  InvalidParameter = 2,
  OutOfMemory = 3,
  ObjectBusy = 4,
  InsufficientBuffer = 5,
  NotImplemented = 6,
  Win32Error = 7,
  WrongState = 8,
  Aborted = 9,
  FileNotFound = 10,
  ValueOverflow = 11,
  AccessDenied = 12,
  UnknownImageFormat = 13,
  FontFamilyNotFound = 14,
  FontStyleNotFound = 15,
  NotTrueTypeFont = 16,
  UnsupportedGdiplusVersion = 17,
  GdiplusNotInitialized = 18,
  PropertyNotFound = 19,
  PropertyNotSupported = 20,
};

enum Unit { UnitWorld, UnitDisplay, UnitPixel, UnitPoint, UnitInch, UnitDocument, UnitMillimeter };
enum WrapMode { WrapModeTile, WrapModeTileFlipX, WrapModeTileFlipY, WrapModeTileFlipXY, WrapModeClamp };
enum ImageType { ImageTypeUnknown, ImageTypeBitmap, ImageTypeMetafile };
enum ColorAdjustType {
  ColorAdjustTypeDefault,
  ColorAdjustTypeBitmap,
  ColorAdjustTypeBrush,
  ColorAdjustTypePen,
  ColorAdjustTypeText,
  ColorAdjustTypeCount,
  ColorAdjustTypeAny
};
enum InterpolationMode {
  InterpolationModeInvalid = -1,
  InterpolationModeDefault = 0,
  InterpolationModeLowQuality = 1,
  InterpolationModeHighQuality = 2,
  InterpolationModeBilinear = 3,
  InterpolationModeBicubic = 4,
  InterpolationModeNearestNeighbor = 5,
  InterpolationModeHighQualityBilinear = 6,
  InterpolationModeHighQualityBicubic = 7
};
enum SmoothingMode {
  SmoothingModeInvalid = -1,
  SmoothingModeDefault = 0,
  SmoothingModeHighSpeed = 1,
  SmoothingModeHighQuality = 2,
  SmoothingModeNone = 3,
  SmoothingModeAntiAlias = 4
};
// The values are separate bits for the flags of LockBits: reading and writing together is 1 | 2 =
// 3.
enum ImageLockMode { ImageLockModeRead = 1, ImageLockModeWrite = 2, ImageLockModeUserInputBuf = 4 };
enum EncoderParameterValueType {
  EncoderParameterValueTypeByte = 1,
  EncoderParameterValueTypeASCII = 2,
  EncoderParameterValueTypeShort = 3,
  EncoderParameterValueTypeLong = 4,
  EncoderParameterValueTypeRational = 5,
  EncoderParameterValueTypeLongRange = 6,
  EncoderParameterValueTypeUndefined = 7,
  EncoderParameterValueTypeRationalRange = 8
};
enum DebugEventLevel { DebugEventLevelFatal, DebugEventLevelWarning };

// Bits 8 to 15 carry the bits per pixel: 0x18 is 24 in the first value, 0x20 is 32 in the other
// three.
constexpr PixelFormat PixelFormat24bppRGB = 0x00021808;
constexpr PixelFormat PixelFormat32bppRGB = 0x00022009;
constexpr PixelFormat PixelFormat32bppARGB = 0x0026200A;
constexpr PixelFormat PixelFormat32bppPARGB = 0x000E200B;

constexpr PROPID PropertyTagFrameDelay = 0x5100;
constexpr WORD PropertyTagTypeLong = 4;

typedef void(WINAPI* DebugEventProc)(DebugEventLevel level, CHAR* message);
typedef Status(WINAPI* NotificationHookProc)(ULONG_PTR* token);
typedef void(WINAPI* NotificationUnhookProc)(ULONG_PTR token);
typedef BOOL (*DrawImageAbort)(VOID* callbackData);

// Each constructor argument has a default and the version is filled in, so a default-constructed
// object can be handed to GdiplusStartup as it is.
struct GdiplusStartupInput {
  UINT32 GdiplusVersion;
  DebugEventProc DebugEventCallback;
  BOOL SuppressBackgroundThread;
  BOOL SuppressExternalCodecs;
  GdiplusStartupInput(DebugEventProc debugEventCallback = nullptr, BOOL suppressBackgroundThread = FALSE,
                      BOOL suppressExternalCodecs = FALSE)
      : GdiplusVersion(1),
        DebugEventCallback(debugEventCallback),
        SuppressBackgroundThread(suppressBackgroundThread),
        SuppressExternalCodecs(suppressExternalCodecs) {}
};

struct GdiplusStartupOutput {
  NotificationHookProc NotificationHook;
  NotificationUnhookProc NotificationUnhook;
};

// The token filled in here is what GdiplusShutdown takes later. Delete the Gdiplus objects before
// shutting down, including locals whose destructors would otherwise run after it.
Status GdiplusStartup(ULONG_PTR* token, const GdiplusStartupInput* input, GdiplusStartupOutput* output);
void GdiplusShutdown(ULONG_PTR token);

class Color {
 public:
  // Alpha is the top byte, then red, green and blue. Transparent is white with alpha 0, so
  // dropping its alpha gives white, not black.
  enum : ARGB { Black = 0xFF000000, White = 0xFFFFFFFF, Red = 0xFFFF0000, Green = 0xFF008000, Blue = 0xFF0000FF,
                Transparent = 0x00FFFFFF };

  // A default colour is opaque black, not a transparent or empty one.
  Color() : argb_(Black) {}
  Color(BYTE r, BYTE g, BYTE b) : argb_(MakeARGB(255, r, g, b)) {}
  Color(BYTE a, BYTE r, BYTE g, BYTE b) : argb_(MakeARGB(a, r, g, b)) {}
  // The conversion is implicit, and COLORREF is a plain 32-bit integer too, so one passed here
  // compiles but is read in the wrong byte order: RGB(255, 0, 0) is 0x000000FF and would become
  // blue with alpha 0. Use SetFromCOLORREF for those.
  Color(ARGB argb) : argb_(argb) {}

  // The cast to BYTE cuts off the channels above the wanted one: for 0x80FF4020, GetR shifts to
  // 0x80FF and keeps 0xFF.
  BYTE GetA() const { return BYTE(argb_ >> 24); }
  BYTE GetR() const { return BYTE(argb_ >> 16); }
  BYTE GetG() const { return BYTE(argb_ >> 8); }
  BYTE GetB() const { return BYTE(argb_); }
  BYTE GetAlpha() const { return GetA(); }
  BYTE GetRed() const { return GetR(); }
  BYTE GetGreen() const { return GetG(); }
  BYTE GetBlue() const { return GetB(); }
  ARGB GetValue() const { return argb_; }
  void SetValue(ARGB argb) { argb_ = argb; }
  // A COLORREF has no alpha and keeps red in its low byte, so the result is made opaque and
  // reordered: 0x00332211 becomes 0xFF112233.
  void SetFromCOLORREF(COLORREF rgb) { argb_ = MakeARGB(255, GetRValue(rgb), GetGValue(rgb), GetBValue(rgb)); }
  // Alpha is dropped, so going to COLORREF and back turns a translucent colour opaque.
  COLORREF ToCOLORREF() const { return RGB(GetR(), GetG(), GetB()); }
  static ARGB MakeARGB(BYTE a, BYTE r, BYTE g, BYTE b) {
    // Each channel is widened to the unsigned ARGB before its shift. A bare BYTE would be promoted
    // to signed int, and an alpha of 128 or more shifted by 24 would run into the sign bit.
    return ARGB(a) << 24 | ARGB(r) << 16 | ARGB(g) << 8 | ARGB(b);
  }

 private:
  ARGB argb_;
};

struct Point {
  INT X = 0;
  INT Y = 0;
  Point() = default;
  Point(INT x, INT y) : X(x), Y(y) {}
};

struct PointF {
  REAL X = 0;
  REAL Y = 0;
  PointF() = default;
  PointF(REAL x, REAL y) : X(x), Y(y) {}
};

struct Size {
  INT Width = 0;
  INT Height = 0;
  Size() = default;
  Size(INT width, INT height) : Width(width), Height(height) {}
};

// Holds a corner and a size, unlike RECT, which holds four edges; converting from a RECT needs
// right - left and bottom - top.
struct Rect {
  INT X = 0;
  INT Y = 0;
  INT Width = 0;
  INT Height = 0;
  Rect() = default;
  Rect(INT x, INT y, INT width, INT height) : X(x), Y(y), Width(width), Height(height) {}
  INT GetLeft() const { return X; }
  INT GetTop() const { return Y; }
  // The right edge lies one past the last column: X = 10 and Width = 5 give 15, while the columns
  // covered are 10 to 14. GetBottom works the same way for rows.
  INT GetRight() const { return X + Width; }
  INT GetBottom() const { return Y + Height; }
};

struct RectF {
  REAL X = 0;
  REAL Y = 0;
  REAL Width = 0;
  REAL Height = 0;
  RectF() = default;
  RectF(REAL x, REAL y, REAL width, REAL height) : X(x), Y(y), Width(width), Height(height) {}
};

// The type tells how to read the bytes behind value, and length counts bytes, not elements: four
// values of PropertyTagTypeLong take 16.
struct PropertyItem {
  PROPID id;
  ULONG length;
  WORD type;
  VOID* value;
};

// NumberOfValues counts elements of the kind given by Type, an EncoderParameterValueType, not
// bytes. Value is a bare pointer, so what it points to must live until the save is done.
struct EncoderParameter {
  GUID Guid;
  ULONG NumberOfValues;
  ULONG Type;
  VOID* Value;
};

// The array is declared with one element but stands for Count of them. Three parameters need room
// for sizeof(EncoderParameters) + 2 * sizeof(EncoderParameter); one fits in a plain local
// variable.
struct EncoderParameters {
  UINT Count;
  EncoderParameter Parameter[1];
};

// To choose an encoder, compare MimeType and pass the matching Clsid to Image::Save. FormatID
// names the picture format and is a different GUID.
struct ImageCodecInfo {
  CLSID Clsid;
  GUID FormatID;
  const WCHAR* CodecName;
  const WCHAR* DllName;
  const WCHAR* FormatDescription;
  const WCHAR* FilenameExtension;
  const WCHAR* MimeType;
  DWORD Flags;
  DWORD Version;
  DWORD SigCount;
  DWORD SigSize;
  const BYTE* SigPattern;
  const BYTE* SigMask;
};

// Stride is the distance in bytes from one row to the next, so row y starts at (BYTE*)Scan0 + y *
// Stride. Step by it rather than by Width times the pixel size.
struct BitmapData {
  UINT Width;
  UINT Height;
  INT Stride;
  // The type is written with its namespace because the member has the same name and would
  // otherwise change that name's meaning inside the struct.
  Gdiplus::PixelFormat PixelFormat;
  VOID* Scan0;
  UINT_PTR Reserved;
};

// The encoders: "image/bmp", "image/jpeg" and "image/png". The descriptions'
// texts stay valid for the life of the process.
Status GetImageEncodersSize(UINT* numEncoders, UINT* size);
// Ask GetImageEncodersSize first, allocate size bytes rather than numEncoders entries, and pass
// both numbers on unchanged.
Status GetImageEncoders(UINT numEncoders, UINT size, ImageCodecInfo* encoders);

class Graphics;

// Holds the decoded frames and the last status. A constructor cannot return a Status, so callers
// ask GetLastStatus after building an image. Copying is deleted because the frames have a single
// owner; Clone is the way to a second image.
class Image {
 public:
  explicit Image(const WCHAR* filename, BOOL useEmbeddedColorManagement = FALSE);
  explicit Image(IStream* stream, BOOL useEmbeddedColorManagement = FALSE);
  // Virtual, so that a Bitmap can be deleted through an Image pointer. The body must be defined
  // where qw::ImageFrames is complete, since unique_ptr cannot delete an incomplete type.
  virtual ~Image();
  Image(const Image&) = delete;
  Image& operator=(const Image&) = delete;

  // The caller owns the image returned and deletes it; the same goes for FromStream and Clone.
  static Image* FromFile(const WCHAR* filename, BOOL useEmbeddedColorManagement = FALSE);
  static Image* FromStream(IStream* stream, BOOL useEmbeddedColorManagement = FALSE);
  Image* Clone();

  UINT GetWidth();
  UINT GetHeight();
  ImageType GetType();
  PixelFormat GetPixelFormat();
  Status GetRawFormat(GUID* format);

  UINT GetFrameDimensionsCount();
  Status GetFrameDimensionsList(GUID* dimensionIDs, UINT count);
  // Frames are counted per dimension, so take the GUID from GetFrameDimensionsList, ask for its
  // count, then select an index from 0 to count - 1.
  UINT GetFrameCount(const GUID* dimensionID);
  Status SelectActiveFrame(const GUID* dimensionID, UINT frameIndex);

  // Gives the bytes needed for the whole item, to be allocated by the caller and passed as
  // propSize to GetPropertyItem. A PropertyItem alone has no room for the values.
  UINT GetPropertyItemSize(PROPID propId);
  Status GetPropertyItem(PROPID propId, UINT propSize, PropertyItem* buffer);

  Status Save(const WCHAR* filename, const CLSID* clsidEncoder, const EncoderParameters* encoderParams = nullptr);
  Status Save(IStream* stream, const CLSID* clsidEncoder, const EncoderParameters* encoderParams = nullptr);

  // The status of the last failing call, reset to Ok by asking.
  Status GetLastStatus();

 protected:
  Image();
  // Takes the frames by value, as Adopt does, so the caller has to std::move them in and no longer
  // owns them afterwards.
  explicit Image(std::unique_ptr<qw::ImageFrames> frames);
  Status Record(Status status);
  // Records the status and answers the value.
  template <typename Value>
  Value Failed(Status status, Value value);
  // Lends the pointer without giving up ownership. It is null while the image has no frames, and a
  // pointer kept from earlier must not be used once the frames are replaced.
  qw::ImageFrames* frames() { return frames_.get(); }
  void Adopt(std::unique_ptr<qw::ImageFrames> frames);

 private:
  // Graphics draws from and onto images and needs the frames, which are otherwise open only to
  // derived classes.
  friend class Graphics;
  std::unique_ptr<qw::ImageFrames> frames_;
  Status lastStatus_ = Ok;
};

class Bitmap : public Image {
 public:
  explicit Bitmap(const WCHAR* filename, BOOL useEmbeddedColorManagement = FALSE);
  explicit Bitmap(IStream* stream, BOOL useEmbeddedColorManagement = FALSE);
  Bitmap(INT width, INT height, PixelFormat format = PixelFormat32bppARGB);
  Bitmap(HBITMAP hbm, HPALETTE hpal);

  static Bitmap* FromFile(const WCHAR* filename, BOOL useEmbeddedColorManagement = FALSE);
  static Bitmap* FromStream(IStream* stream, BOOL useEmbeddedColorManagement = FALSE);
  static Bitmap* FromHBITMAP(HBITMAP hbm, HPALETTE hpal);

  // The picture over the background colour as a new 32-bit bitmap.
  Status GetHBITMAP(const Color& colorBackground, HBITMAP* hbmReturn);
  Status GetPixel(INT x, INT y, Color* color);
  Status SetPixel(INT x, INT y, const Color& color);
  // 32-bit ARGB only; the rows are a copy written back by UnlockBits when
  // locked for writing.
  Status LockBits(const Rect* rect, UINT flags, PixelFormat format, BitmapData* lockedBitmapData);
  // Takes the same BitmapData that LockBits filled. Pixels changed through Scan0 are not in the
  // picture until this call, so a missing unlock loses them.
  Status UnlockBits(BitmapData* lockedBitmapData);
};

class ImageAttributes {
 public:
  ImageAttributes() = default;
  // The members are plain values, so the implicit copy is a full one. The caller deletes the
  // result.
  ImageAttributes* Clone() const { return new ImageAttributes(*this); }
  // Pixels whose red, green and blue each lie within the two colours are not drawn.
  Status SetColorKey(const Color& colorLow, const Color& colorHigh, ColorAdjustType type = ColorAdjustTypeDefault);
  Status ClearColorKey(ColorAdjustType type = ColorAdjustTypeDefault);
  // Tiling repeats the picture where the source rectangle passes its edges.
  Status SetWrapMode(WrapMode wrap, const Color& color = Color(), BOOL clamp = FALSE);
  Status GetLastStatus() { return Ok; }

 private:
  friend class Graphics;
  // A separate flag is needed because the two key colours start as opaque black, which would
  // itself be a valid key matching black pixels.
  bool hasColorKey_ = false;
  Color keyLow_;
  Color keyHigh_;
  // No tiling takes place unless SetWrapMode asks for it.
  WrapMode wrap_ = WrapModeClamp;
};

class Brush {
 public:
  virtual ~Brush() = default;
  // Lets code copy a brush without knowing its concrete class; the caller deletes the copy.
  virtual Brush* Clone() const = 0;
  Status GetLastStatus() { return Ok; }
};

class SolidBrush : public Brush {
 public:
  explicit SolidBrush(const Color& color) : color_(color) {}
  Brush* Clone() const override { return new SolidBrush(color_); }
  Status GetColor(Color* color) const;
  Status SetColor(const Color& color);

 private:
  Color color_;
};

// Draws either onto a device context or onto an image, depending on the constructor. It keeps bare
// pointers and its destructor releases nothing, so the DC or image must outlive it.
class Graphics {
 public:
  explicit Graphics(HDC hdc);
  explicit Graphics(Image* image);
  ~Graphics() = default;
  Graphics(const Graphics&) = delete;
  Graphics& operator=(const Graphics&) = delete;

  static Graphics* FromHDC(HDC hdc);
  static Graphics* FromImage(Image* image);

  Status DrawImage(Image* image, INT x, INT y);
  Status DrawImage(Image* image, INT x, INT y, INT width, INT height);
  Status DrawImage(Image* image, REAL x, REAL y, REAL width, REAL height);
  Status DrawImage(Image* image, const Rect& destRect);
  Status DrawImage(Image* image, const RectF& destRect);
  // The source rectangle is scaled to fill destRect: a source 10 wide drawn into a Width of 20
  // doubles each column. Null attributes mean no colour key and no wrap mode of the caller's.
  Status DrawImage(Image* image, const Rect& destRect, INT srcx, INT srcy, INT srcwidth, INT srcheight, Unit srcUnit,
                   const ImageAttributes* imageAttributes = nullptr, DrawImageAbort callback = nullptr,
                   VOID* callbackData = nullptr);
  Status DrawImage(Image* image, const RectF& destRect, REAL srcx, REAL srcy, REAL srcwidth, REAL srcheight,
                   Unit srcUnit, const ImageAttributes* imageAttributes = nullptr, DrawImageAbort callback = nullptr,
                   VOID* callbackData = nullptr);

  Status Clear(const Color& color);
  Status FillRectangle(const Brush* brush, const Rect& rect);
  Status FillRectangle(const Brush* brush, INT x, INT y, INT width, INT height);

  // Pictures are resampled by nearest pixel whatever the mode; shapes follow
  // the device context's own rules.
  Status SetInterpolationMode(InterpolationMode mode);
  InterpolationMode GetInterpolationMode() const { return interpolation_; }
  Status SetSmoothingMode(SmoothingMode mode);
  SmoothingMode GetSmoothingMode() const { return smoothing_; }

  Status GetLastStatus();

 private:
  // Only declared here; Draw takes it by reference, so its layout can change without touching this
  // header.
  struct Placement;
  Status Draw(Image* image, const Placement& placement, const ImageAttributes* attributes);
  Status Paint(const Rect& area, ARGB color, bool replace);
  // Where drawing can land: the bitmap, or the DC's clip box (the fallback
  // when the DC has none).
  RECT Bounds(const Rect& fallback) const;
  Status Put(const qw::ArgbImage& layer, int x, int y, bool replace);
  Status Record(Status status);

  // Neither pointer is owned, and both start null until a constructor sets its target.
  HDC hdc_ = nullptr;
  Image* target_ = nullptr;
  InterpolationMode interpolation_ = InterpolationModeDefault;
  SmoothingMode smoothing_ = SmoothingModeDefault;
  Status lastStatus_ = Ok;
};

}  // namespace Gdiplus
