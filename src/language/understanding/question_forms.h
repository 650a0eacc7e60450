// The marks of a question that are no words of the relation: the question
// mark that ends the sentence, "est-ce que" before the clause (or after the
// question word that opens it: "O\xF9 est-ce que Paul va ?") and the
// euphonic "-t-" of an inverted subject ("Mange-t-il ?"). The recogniser
// reads the sentence without them and knows it is asked.
#pragma once

#include <string>

namespace TAL {

struct QUESTION_FORM {
    // The sentence as the tokeniser reads it (Windows-1252).
    std::string words;
    // The sentence ends with a question mark or opens with "est-ce que".
    bool asked = false;
    // The pronoun after the verb took up a subject said before it ("Pierre
    // lit-il le livre ?") and was left out of the words.
    bool subjectTakenUp = false;
    // "est-ce que" stood after the question word that opens the sentence
    // and was left out: the clause keeps its subject before the verb ("O\xF9
    // Paul va ?"), as after a subject taken up.
    bool askedAfterQuestionWord = false;
    // A question word opens the asked sentence and no pronoun is inverted
    // after a verb ("Combien de pommes tu ach\xE8tes ?", "Quand Marie vient
    // ?"): the everyday order, whose clause keeps its subject before the verb.
    bool subjectBeforeVerb = false;
};

QUESTION_FORM ReadQuestionForm(const char* text);

} // namespace TAL
