// The program sets of GENERICVIEWER::SelectShaderSet: for each render kind 1
// to 6 and each of its four variants, eight programs of the thread's library.
//
// Variants: plain, clipped (flag a), instanced (flag b), clipped and
// instanced. Slots, the same in every set:
//   0 lit, textured: the viewer's lighted program
//   1 unlit, vertex colour: the viewer's unlighted program
//   2 lit, material colour
//   3 lit, vertex colour
//   4 skinned, textured
//   5 skinned, material colour
//   6 bump-mapped (kinds 1 and 3), skinned with per-instance records (the others)
//   7 one colour for the whole draw
// Kinds: 1 the one-light programs, 2 the shadow-mapped ones, 3 the one-light
// programs with the unlit colour-vertex forms in slot 3, 4 picking, 5 the
// shadow casters, 6 the shadow-space view programs. A set takes the variant's
// form where the library has one and the plain or instanced form otherwise,
// so each set mixes plain, clipped, skinned and instanced programs.
#pragma once

#include "shell/viewer/render_hooks.h"

#include <cstdint>

// Program numbers of the set of kind 1 to 6 (variant 0 to 3: clipped + 2 x
// instanced); null for any other kind or variant.
const int16_t* ShaderSetProgramNumbers(int32_t renderKind, int32_t variant);
