// The number a concept is said in when it is named or taken up again.
// Understanding reads "la pomme" and "les pommes" alike as the class when
// the class has no instances: the number the user said is not in the
// reading but in the typed sentence's noun group, whose words it keeps.
//
// Runs under the memory lock held by the caller; nothing here changes the
// memory.
#pragma once

#include <cstdint>

struct CONCEPT;

// The number in which the latest noun group of a typed sentence that means
// the concept said it: 1 the plural, 0 the singular; -1 when no typed noun
// group means it or its words do not tell (no article, an invariable noun).
int32_t NumberTypedFor(CONCEPT* node);
// The latest typed noun group that means the concept and has an article
// has the defined article: "la pomme", made a new one of its class where
// the class has others.
bool IsTypedWithDefiniteArticle(CONCEPT* node);
// Taken up in the plural (les, ils, elles): in the number the user said it
// in; else a class with instances, or the whole kind of a noun that is not
// a mass noun ("le pain" is taken up by l').
bool IsTakenUpInThePlural(CONCEPT* node, bool massNoun);
