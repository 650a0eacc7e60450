// The concept face of a relation: the concept in the relation's cluster that
// stands for the relation itself (an instance of its link, and from then on
// its L), so that the relation can be an end of other relations; and the
// place of a relation, held by that face.
#pragma once

#include <cstdint>

struct CONCEPT;
struct RELATION;

// Element flag of an unregistered relation and of its face.
constexpr uint32_t kElementUnregisteredFace = 0x8;

// RELATION::GetOrCreateConcept. With a face: the face, or the given concept
// (attached to the face's cluster) when one is given and differs. With a given
// concept and no face: the given concept replaces L and joins the relation's
// entity. Without either: a new face under L (an instance for a generic
// record, unregistered for an unregistered relation). Answers the relation's
// L afterwards (null without relation).
CONCEPT* GetOrCreateRelationConcept(RELATION* relation, CONCEPT* given);

// RELATION::AddLinkGeoPos: <face, geoPosAction, place> with truth 1.0.
RELATION* AddLinkGeoPos(RELATION* relation, CONCEPT* place);
