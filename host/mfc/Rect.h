// CRect: a window rectangle in pixels (left, top, right, bottom), as the
// desktop stores dialog positions; CPoint and CSize beside it.
#pragma once

struct CPoint {
  int x = 0;
  int y = 0;
};

struct CSize {
  int cx = 0;
  int cy = 0;
};

struct CRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;

  CRect() = default;
  CRect(int l, int t, int r, int b) : left(l), top(t), right(r), bottom(b) {}
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  CSize Size() const { return CSize{Width(), Height()}; }
  bool IsRectNull() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
  bool IsRectEmpty() const { return Width() <= 0 || Height() <= 0; }
  friend bool operator==(const CRect&, const CRect&) = default;
};
