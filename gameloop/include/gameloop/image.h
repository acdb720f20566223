// gameloop/image.h - the screen image as a game sees it.
//
// An Image is the logical screen: width by height pixels of 8-bit premultiplied
// colour, origin top-left, x to the right and y downwards. Draws on it are
// recorded as commands, in order, and the graphics thread carries them out on
// its off-screen target, each blending over the result of all earlier ones.
// Anything drawn outside the rectangle is discarded.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "gameloop/color.h"
#include "gameloop/draw_options.h"

namespace gameloop {

class Face;

// Replaces every pixel with color (no blending).
struct FillCommand {
  Color color;
};

// Draws utf8 with face under options.
struct TextCommand {
  std::string utf8;
  const Face* face = nullptr;
  DrawOptions options;
};

using DrawCommand = std::variant<FillCommand, TextCommand>;

class Image {
 public:
  Image(std::int64_t width, std::int64_t height) : width_(width), height_(height) {}

  std::int64_t width() const { return width_; }
  std::int64_t height() const { return height_; }

  // Replaces every pixel with color. Frame thread.
  void fill(Color color) { commands_.push_back(FillCommand{color}); }

  // The draws recorded since the last clear, in the order issued. Frame thread.
  const std::vector<DrawCommand>& commands() const { return commands_; }

  // Forgets the recorded draws, keeping their storage for the next frame.
  // Frame thread (the platform, at the start of each frame).
  void clearCommands() { commands_.clear(); }

 private:
  friend void drawText(Image&, std::string_view, const Face&, const DrawOptions&);

  std::int64_t width_;
  std::int64_t height_;
  std::vector<DrawCommand> commands_;
};

}  // namespace gameloop
