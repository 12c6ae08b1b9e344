// The shared handle in which the geometry model hands out faces, edges and
// vertices by ID (`IGeometryModel::GetFace` ...).
//
//   KernelRef_T<IFace> face = model->GetFace(id);
//   if (!face.IsNull()) box = face->GetBox(...);
//
// The handle owns the object jointly with its copies and deletes it through its
// virtual destructor when the last copy goes. An empty handle means "no such
// entity". It is the host's reference-counted pointer, the same template the
// geometry library shares its data with.
#pragma once

#include "host/plinth/RefCounter_T.h"

template <class T>
using KernelRef_T = RefCounter_T<T>;
