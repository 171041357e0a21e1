// Owners of FFmpeg objects, as the media libraries share them.
#pragma once

#include "FfmpegOwners.h"

namespace framix {

using mediawire::CodecContextPtr;
using mediawire::FramePtr;
using mediawire::PacketPtr;
using mediawire::ScalerPtr;

}  // namespace framix
