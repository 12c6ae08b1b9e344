// The shared handle in which the geometry model hands out faces, edges and
// vertices by ID (`IGeometryModel::GetFace` ...).
//
//   KernelRef_T<IFace> face = model->GetFace(id);
//   if (!face.IsNull()) box = face->GetBox(...);
//
// The handle owns the object jointly with its copies and deletes it through its
// virtual destructor when the last copy goes. An empty handle means "no such
// entity". It is the geometry library's reference-counted pointer.
#pragma once

#include "plinthutils/RefCounter_T.h"

template <class T>
using KernelRef_T = RefCounter_T<T>;
