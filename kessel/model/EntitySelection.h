// Entity-ID lists to the modeller's selection form and back (bodies, faces,
// edges, vertices and the other single-number kinds). The model's commands
// and the assignments' display share them.
#pragma once

#include "host/appframe/Geometry3D.h"

class CEntityIDList;

Geometry3DSelection ToGeometry3DSelection(const CEntityIDList& list);
// Appends the entities; kinds an entity-ID list does not hold are passed over.
void AddGeometry3DSelection(CEntityIDList& list, const Geometry3DSelection& entities);
