// Generated meshes for the import's fitting tests, and the comparison of a fitted model's
// outline with its source's.
#pragma once

#include <array>   // Required for: a voxel's cell
#include <vector>  // Required for: the voxels of a shape

#include "import.h"

// A sphere of radius about the origin: slices around the y axis, stacks from pole to pole,
// 2 * slices * (stacks - 1) triangles wound outward, all of colour.
ImportMesh mesh_sphere(int slices, int stacks, double radius, ImportColour colour);

// The closed surface of a set of unit cubes (cells, integer corners), each square of it cut
// into subdivisions x subdivisions squares of two triangles, wound outward, all white.
ImportMesh mesh_voxels(const std::vector<std::array<int, 3>>& cells, int subdivisions);

// The mean, over the three views along the axes, of the overlap (intersection over union) of
// the outlines of source's triangles and result's polygons (or its triangles when it has no
// polygons), rasterised on a grid over the source's box.
double mesh_silhouette_overlap(const ImportMesh& source, const ImportMesh& result);
