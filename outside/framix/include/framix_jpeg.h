/* Picture saving for the program until its own image objects save JPEG files:
   reads a BMP file that FRAMIX_IFrameToBMP wrote and writes it as a JPEG. */
#pragma once

#include "framix.h"

/* Returns 1 when the JPEG file was written; quality 1 to 100. */
FRAMIX_API int FramixSaveBmpAsJpeg(const wchar_t* bmpPath, const wchar_t* jpegPath, int quality);
