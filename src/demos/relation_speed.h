// The relation engine measured on the memory's real content: the soundness
// of every relation-end record (with the time of the scan), and the speed
// and determinism of the walks, the inheritance test and the similarity
// test on the concepts "cardriveTarget" and "food".
#pragma once

struct MEMORY;

// 1 when every relation-end record has its relation, no iterator's mark and
// only live relations of this memory in its override list; else 0. Writes
// {"Name", "fRes", "usDuration"} into the test dump.
float TestCompleteRelations(MEMORY* memory);

// Always 1. Writes the record "TestRelationsSpeed" (the three scans, the
// walk record "TestParcours", "fResult" and "sDuration") and the timings on
// the log. Without one of its two concepts the record says which and holds
// the first scan only ("fResult" 0).
float TestRelationsSpeed(MEMORY* memory);
