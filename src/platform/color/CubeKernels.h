#pragma once

#include <cstdint>

#include "platform/color/PackedCube.h"

namespace lumivane {

// Colours through packed colour cubes (PackedCube.h), interpolated between the four entries of the
// tetrahedron around each colour, in integer arithmetic: weights of 1/256 of a cell, entries and results
// in 1/65535 steps. Each entry has a vector form for processors with AVX2 (eight colours at a time) and a
// portable form for the rest; for opaque pixels through one cube on an even grid applyCubes reads the cube's
// cells instead, sixteen at a time with AVX2, thirty-two with AVX-512. All give the same pixels
// (KernelChoice.h picks one). Any thread.
namespace CubeKernels {

// Premultiplied pixels of 16-bit channels (0...255 levels as 0...65280) through the cubes, in order,
// applied to their unpremultiplied colour; alpha kept.
void applyCubes(const PackedCube* const* cubes, int count, std::uint16_t* wide, int n);

// Colours given as planes of red, green and blue (0...1; held to it) through one cube, into opaque 8-bit
// BGRA pixels.
void toBGRA(const PackedCube& cube, const float* r, const float* g, const float* b, std::uint8_t* bgra, int n);


}  // namespace CubeKernels

}  // namespace lumivane
