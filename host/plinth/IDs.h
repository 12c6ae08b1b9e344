// Host ID constants shared by every store that numbers its objects.
#pragma once

namespace id {
// No object: an ID that names nothing.
inline constexpr int invalidID = -1;
// The first ID a fresh ID server hands out.
inline constexpr int initialID = 1;
}  // namespace id
