#pragma once

#include "qt/jpeg_decoder.h"
#include "qt/picture_kinds.h"

// Registers the JPEG kind under "jpeg" and "jpg", decoding at `depth`.
void addJpegKind(PictureKinds& kinds, JpegDepth depth);

// The decoding depth that suits a display of `bitsPerPixel`.
JpegDepth jpegDepthForDisplay(int bitsPerPixel);
