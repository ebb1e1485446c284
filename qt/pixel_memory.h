#pragma once

#include <QImage>

// A picture of `width` x `height` pixels in `format`, not yet drawn on, in
// memory of its own. A large picture's memory is asked of the kernel in huge
// pages where it allows them, so that filling it takes a handful of page
// faults rather than one for every four kilobytes: on a screen of twice the
// resolution the title screen's two pictures are nine megabytes. Null when
// there is no memory for it.
QImage newPictureImage(int width, int height, QImage::Format format);
