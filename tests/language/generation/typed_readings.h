// What a typed sentence is understood as: the sentence goes the road of a
// typed sentence (RegisterDialogEventTAL, the user speaking to the memory's
// owner) and the relations the recogniser made are read back as a reading
// (the speech act, the relation it is about and that relation's time and
// place), by the names of their concepts.
#pragma once

#include "dialog_fixture.h"

#include <string>
#include <vector>

struct TYPED_READING {
    // The speech act of the first reading ("informAction", "askAction",
    // "commandToPerformAction"), "-" when the sentence gave none.
    std::string act = "-";
    // The relation the act is about: its ends by names, an instance named
    // by the concept it was made from ("eatAction", not "eatAction(34fe)"),
    // a relation end as "@" plus its link's name.
    std::string subject = "-", action = "-", object = "-", fourth = "-";
    float truth = 1.0f;
    // The targets of the relations <reading, timePosAction, x> and
    // <reading, a kind of geoPosAction or of positionAction, x> that the
    // sentence made, "-" for none.
    std::string time = "-", place = "-";
    // The hour of the day the time is counted ("\xE0 neuf heures": 9), -1
    // for a time that is no hour so counted.
    int32_t hourCount = -1;
    // The link of the place relation, "-" for none.
    std::string placeLink = "-";
    // The goal of the reading asked (pourquoi): the class of the
    // placeholder of <placeholder, resultAction, reading> ("Result"), ""
    // for none.
    std::string goalAsked;
    // The end whose number is asked (combien de): the subject of <end,
    // attributeAction, a placeholder of numberResult> that the sentence
    // made, by its name ("" for none) and as the memory holds it.
    std::string countAsked;
    INTERFACEABLE* counted = nullptr;
    // The relation the act is about and the act's link, as the memory holds
    // them (null when the sentence gave no act): what is said back.
    RELATION* reading = nullptr;
    CONCEPT* actLink = nullptr;
    // How many speech acts the sentence gave, and each act's concept name.
    int32_t acts = 0;
    std::vector<std::string> actNames;
    // Every relation made, as its four ends by the names above.
    struct MADE {
        std::string subject, action, object, fourth;
        float truth = 1.0f;
        // Where it happens: the end of a place relation made about it; when,
        // the end of a time relation made about it.
        std::string place, time;
    };
    std::vector<MADE> relations;
    // Every relation made, one per line, for a failure's message.
    std::string made;
};

// Registers the UTF-8 text as typed by the memory's user and reads back the
// first reading.
TYPED_READING ReadTyped(DIALOG_MEMORY& m, const char* utf8);
// The name of a concept without the instance number a recogniser adds (of
// each member of a pair "X/Y" too).
std::string BaseName(INTERFACEABLE* element);
