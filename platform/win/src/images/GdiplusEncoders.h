// The GDI+ encoders this stand-in has.
#pragma once

#include <optional>

#include "gdiplus.h"

namespace qw {

enum class EncoderKind { Bmp, Jpeg, Png };

std::optional<EncoderKind> FindEncoder(const CLSID& clsid);

}  // namespace qw
