// Is-a answers kept across walks and across relation changes that cannot
// alter them.
//
// An is-a answer about a child depends on the plain parent relations of the
// child and of its ancestors. A concept's parents change when a plain parent
// relation is recorded at it or removed from it, when such a relation's truth
// crosses zero, when its target or link is replaced, when its link becomes or
// stops being an inheritance link, or when its level, by which the walks
// prune, is raised. A second plain relation to a parent the concept has one
// to already changes nothing. A change at a concept alters the answers about
// that concept and about the concepts below it only: they are listed, when
// they are few, and an answer about a listed concept is asked again. A
// change at a concept of many descendants, a load, a merge, a concept
// leaving its cluster or a memory's end forgets every kept answer. Relations
// of other links change nothing here.
//
// The table is the thread's own; the list of changed concepts is shared.
// Callers hold the lock of the memory the concepts belong to, so the changes
// to that memory are made, and listed, before their reads by that lock.
#pragma once

#include <cstdint>

struct CONCEPT;
struct RELATION;

// The kept answer of child is-a parent: 1, 0, or -1 when none is kept.
int32_t KeptIsA(const CONCEPT* child, const CONCEPT* parent);
void KeepIsA(const CONCEPT* child, const CONCEPT* parent, bool answer);

// A plain parent relation: an inheritance of truth > 0 whose target is
// another concept, not marked as one the walks do not follow.
bool IsPlainParentRelation(const RELATION* relation);
// Asked before the relation's end is recorded at the concept: whether the
// record may change the concept's parents (it is not a second plain relation
// to a parent of the concept).
bool RecordOpensParent(CONCEPT* node, const RELATION* relation, int32_t slot);
// The concept's own parents changed.
void NoteParentsChanged(const CONCEPT* subject);
// The concept's level changed: the shortcut test prunes by it, so the
// answers about the concept and about its descendants change as they do when
// its parents change.
void NoteLevelChanged(const CONCEPT* node);
// The concept's categories were recomputed from flags that were before: the
// walks through it as an ancestor test them, and the relations it links are
// parent relations while it is an inheritance link.
void NoteCategoriesChanged(const CONCEPT* node, uint32_t before);
// Forgets every kept answer.
void ForgetKeptIsA();

// Serial of the changes that may alter whether a link is a kind of a class:
// it moves whenever every kept answer is forgotten, and when the parents,
// the level or the categories of a concept that links relations change. An
// answer about the links of a concept's records, kept with the serial, holds
// while the serial stays (the records themselves are the concept's to tell).
uint64_t LinkKindsSerial();

// Serial of the changes to which concepts are inheritance links: it moves
// whenever every kept answer is forgotten (a load, a merge, a memory's end,
// a recomputation that gave a concept's inheritance bit another value) and
// when the records of a link are marked again. The links of a concept's
// index found to be inheritance links, kept with the serial, hold while it
// stays; a link made an inheritance link by a write of its flags that none
// of those tells is told by NoteInheritanceLinksChanged.
uint64_t InheritanceLinksSerial();
void NoteInheritanceLinksChanged();
