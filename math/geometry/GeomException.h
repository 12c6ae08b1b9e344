// geom::Exception: the one value type the geometry library throws, by value.
//
// Operations throw only k_LimitExceeded (2), and always before they change
// anything a caller can see: a discretisation or segment budget that is too
// small or negative, an error bound that is not positive, or a count that no
// vector could hold. A caller that catches it finds its output as it was and
// may try another rule:
//
//   try { arc.DiscretizeByError(error, true, max_count, pts); }
//   catch (geom::Exception) { arc.DiscretizeByCount(max_count, true, pts); }
//
// k_InvalidData (0) is what contour readers raise internally for data they
// refuse while building; they turn it into a read error.
#pragma once

namespace geom {

enum Exception { k_InvalidData = 0, k_InternalError = 1, k_LimitExceeded = 2 };

}  // namespace geom
