// Entity numbers of the host: every body, face, edge, vertex, loop, coedge and
// coordinate system of a model carries a 32-bit signed ID; -1 means "none".
//
//   std::int32_t face = id::invalidID;
//   if (face != id::invalidID) { ... }
#pragma once

#include <cstdint>

namespace id {
inline constexpr std::int32_t invalidID = -1;
// Command-info numbers of dataset edits: project datasets, design datasets.
inline constexpr int kProjectDataset = 57301;
inline constexpr int kDesignDataset = 57302;
}  // namespace id
