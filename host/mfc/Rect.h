// CRect: a window rectangle in pixels (left, top, right, bottom), as the
// desktop stores dialog positions.
#pragma once

struct CRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;

  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool IsRectNull() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
  friend bool operator==(const CRect&, const CRect&) = default;
};
