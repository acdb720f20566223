// gameloop/transform.h - a 2D affine transform of real numbers.
//
// (a, b, c, d, tx, ty) maps (x, y) to (a*x + b*y + tx, c*x + d*y + ty). The
// operations compose on the left: scale() then translate() first scales, then
// moves the scaled result.
#pragma once

namespace gameloop {

struct Point {
  double x = 0.0;
  double y = 0.0;

  friend constexpr bool operator==(const Point&, const Point&) = default;
};

struct Transform {
  double a = 1.0;
  double b = 0.0;
  double c = 0.0;
  double d = 1.0;
  double tx = 0.0;
  double ty = 0.0;

  // Scales the result: the first row (a, b, tx) by sx, the second (c, d, ty) by sy.
  constexpr void scale(double sx, double sy) {
    a *= sx;
    b *= sx;
    tx *= sx;
    c *= sy;
    d *= sy;
    ty *= sy;
  }

  // Moves the result by (x, y).
  constexpr void translate(double x, double y) {
    tx += x;
    ty += y;
  }

  constexpr Point apply(Point p) const { return {a * p.x + b * p.y + tx, c * p.x + d * p.y + ty}; }

  friend constexpr bool operator==(const Transform&, const Transform&) = default;
};

}  // namespace gameloop
