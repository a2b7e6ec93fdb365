// Minimum spanning tree over groups of points: `agminspn` joins points of
// different groups with the shortest set of connections that links all
// groups, by Manhattan length, taking the shortest remaining connection
// between two different groups each time (Kruskal's method). The continuity
// check uses it to draw the missing connections between a net's subnets.
#pragma once
#include <cstdint>

// The links found: each four 16-bit values x_i, y_i, x_j, y_j. The record and
// its link array are separate far-heap blocks (sycalloc); the caller frees the
// array (when not null) and then the record with syfree.
struct Aglinks {
  int16_t zero;    // always 0
  int16_t count;   // number of links
  int16_t* links;  // count links of four values, null when there are none
};

// Largest number of rows agminspn takes: the candidate list holds every pair.
enum : int { AGSPMAXN = 181 };

// rows: n rows of `stride` 16-bit values; xcol, ycol and gcol name the
// columns of x, y and the group. Groups are numbered from 0 without gaps; a
// negative group makes the row a group of its own. Returns the links in the
// order of their edge positions after the heap walk (the last chosen first),
// or null when memory runs out, the group numbers clash or leave a gap, or n
// lies outside 0 .. AGSPMAXN.
Aglinks* agminspn(const int16_t* rows, int n, int xcol, int ycol, int gcol, int stride);
