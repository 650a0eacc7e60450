// The well-known names the memory reaches through handles: the 75 named
// handles in their eight groups (in layout and construction order) and the
// 50 names of the grammar block. A name listed in two places is two handles.
#pragma once

#include <cstdint>

// Index of a named handle of the memory (AX_) and of a grammar handle (GX_).
// The second handle of a name listed twice carries its group's name.
enum ACCESS_INDEX : int32_t {
    // InitLinkAccesses
    AX_timePosAction,
    AX_geoPosAction,
    AX_situationAction,
    AX_resultAction,
    AX_inheriteAction,
    AX_timeAction,
    AX_groupAction,
    AX_followAction,
    AX_contextualExistenceAction,
    AX_precondAction,
    AX_performAction,
    AX_stateAction,
    AX_attributeAction,
    AX_positionAction,
    AX_senseAction,
    AX_sayAction,
    AX_meanAction,
    AX_linkAction,
    AX_oppositionAction,
    AX_originPosAction,
    AX_knowledgeAction,
    AX_equalityAction,
    AX_agreementAction,
    AX_every,
    // InitRoleAccesses
    AX_Actor,
    AX_Action,
    AX_Target,
    AX_Packet,
    AX_Tool,
    AX_Result,
    AX_useAction,
    // InitWhAccesses
    AX_whWord,
    AX_whGoal,
    AX_whNumber,
    // InitLanguageAccesses
    AX_time,
    AX_dayPart,
    AX_day,
    AX_wantAction,
    AX_word,
    AX_situationAction_language,
    AX_person,
    AX_wordGroup,
    AX_verbalGroupGR,
    AX_nominalGR,
    AX_numberResult,
    AX_sentence,
    AX_informAction,
    AX_sentenceElem,
    // InitDialogAccesses
    AX_listenAction,
    AX_auxilary,
    AX_auxilaryB,
    AX_negativeAction,
    // InitTimeAccesses
    AX_second,
    AX_minute,
    AX_hour,
    AX_year,
    AX_night,
    AX_home,
    AX_todayDO_NOT_USE,
    AX_performAskedAction,
    // InitMathAccesses
    AX_mathOperationAction,
    AX_additionAction,
    AX_minusAction,
    AX_multipleAction,
    AX_divideAction,
    AX_mathCompAction,
    AX_inferiorOrEqualAction,
    AX_inferiorAction,
    AX_superiorOrEqualAction,
    AX_superiorAction,
    AX_equalAction,
    AX_differenceAction,
    // InitPlanningAccesses
    AX_planificationAction,
    AX_primitiveAction,
    AX_needAction,
    AX_COUNT
};
static_assert(AX_COUNT == 75, "75 named handles");

enum GRAMMAR_ACCESS_INDEX : int32_t {
    GX_pastParticiple,
    GX_noun,
    GX_verb,
    GX_adjective,
    GX_pronoun,
    GX_preposition,
    GX_invariable,
    GX_determiner,
    GX_adverb,
    GX_auxilary,
    GX_auxilaryA,
    GX_auxilaryB,
    GX_presentParticiple,
    GX_conjugatedVerb,
    GX_gerondif,
    GX_preverb,
    GX_personalArticle,
    GX_countlessArticle,
    GX_possessiveArticle,
    GX_demonstrateArticle,
    GX_undefinedArticle,
    GX_defineArticle,
    GX_demonstrativePronoun,
    GX_indirectPronoun,
    GX_subjectPronoun,
    GX_impersonal,
    GX_negationAdverb,
    GX_infinitiveVerb,
    GX_subjunctive,
    GX_composedVerb,
    GX_attributeVerb,
    GX_attributeForActionVerb,
    GX_simpleVerb,
    GX_mindProcessAction,
    GX_askAction,
    GX_valueAction,
    GX_speakAction,
    GX_moveAction,
    GX_whObject,
    GX_whTime,
    GX_whPerson,
    GX_whPlace,
    GX_whWay,
    GX_subjectGR,
    GX_dateGR,
    GX_object1GR,
    GX_object2GR,
    GX_month,
    GX_commandToPerformAction,
    GX_informAction,
    GX_COUNT
};
static_assert(GX_COUNT == 50, "50 grammar handles");

// The eight groups in construction order: their builder's name and extent.
struct ACCESS_GROUP_t {
    const char* builder;
    int32_t first;
    int32_t count;
};
inline constexpr int32_t kAccessGroupCount = 8;
extern const ACCESS_GROUP_t kAccessGroups[kAccessGroupCount];
// Name of each named handle, by ACCESS_INDEX; of each grammar handle, by
// GRAMMAR_ACCESS_INDEX.
extern const char* const kAccessNames[AX_COUNT];
extern const char* const kGrammarAccessNames[GX_COUNT];
