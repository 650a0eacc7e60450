// Concept queries that are not members of CONCEPT: the visitor that answers
// nothing, the default entry of a table of descendant visitors. The queries
// themselves are CONCEPT's (concept.h, concept_queries.cpp).
#pragma once

#include "memory/model/concept.h"

CONCEPT* NullVisitor(CONCEPT* child, CONCEPT* kept, void* data);
