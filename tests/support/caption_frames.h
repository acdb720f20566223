// support/caption_frames.h - is a captured picture one of the program's own
// caption frames?
//
// The program's Draw is compiled in here, so the frame for any whole number of
// milliseconds after start can be drawn and rasterised by the reference
// rasteriser. A capture's moment is not known to the millisecond, so the search
// tries each candidate millisecond, first at one ink pixel per letter, and
// compares a candidate that passes pixel for pixel. Test thread only.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "gameloop/image.h"
#include "support/reference_raster.h"
#include "support/x11_window.h"

namespace testsupport {

// The draws of the frame at exactly `ms` whole milliseconds after start.
gameloop::Image frameAt(std::int64_t ms);

// Whether one ink pixel of each visible letter of `frame`, sampled where the
// final pass puts the middle of its 6-by-6 block, shows the letter's colour in
// `window`.
bool inkMatches(const gameloop::Image& frame, const RgbaImage& window);

// Whether the window shows exactly (within tolerance) the frame of some whole
// millisecond from minMs to maxMs after start, scaled as the final pass scales
// it to the window's size.
::testing::AssertionResult showsACaptionFrame(const RgbaImage& window, std::int64_t maxMs,
                                              int tolerance, std::int64_t minMs = 0);

RgbaImage toImage(const Capture& capture);

}  // namespace testsupport
