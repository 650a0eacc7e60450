// The realisation tests' fixture: a dialog memory of the generated base dump
// under its lock, one generated sentence, and short ways to name concepts,
// words and forms and to read a group's words as text.
#pragma once

#include "dialog_fixture.h"

#include "core/text_encoding.h"
#include "language/generation/generated_sentence.h"
#include "memory/engine/structure/groups.h"
#include "memory/engine/word_meanings.h"
#include "memory/model/access_names.h"
#include "memory/model/concept.h"
#include "memory/model/memory.h"
#include "memory/model/memory_lock.h"

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <initializer_list>
#include <set>
#include <sstream>
#include <string>

struct GENERATION_TEST : ::testing::Test {
    DIALOG_MEMORY m;
    MEMORY_LOCK lock{m.memory};
    GENERATED_SENTENCE* sentence = GENERATED_SENTENCE::Create(m.memory);
    // The person spoken to: an individual.
    CONCEPT* listener = m.Individual("listener");

    // The concept of that name (a failure when missing).
    CONCEPT* Named(const char* name)
    {
        CONCEPT* found = m.memory->FindConceptByName(name);
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    // The word concept of the text and its form.
    CONCEPT* Word(const char* text) { return Named((std::string("word:") + text).c_str()); }
    ASSOCIATION* Form(const char* text) { return ASSOCIATION::GetInterface(Word(text)); }
    // A word group under the parent (a kind of wordGroup or sentence): the
    // words in order, the group meaning the concept.
    CONCEPT* WordsMeaning(CONCEPT* parent, const char* name, std::initializer_list<const char*> words, CONCEPT* meaning)
    {
        CONCEPT* group = m.memory->CreateConcept(parent, name, 0, 1.0f);
        CONCEPT* previous = nullptr;
        for (const char* text : words) {
            EXPECT_NE(AddGroupElement(group, Word(text), nullptr, previous, 0), nullptr) << text;
            previous = Word(text);
        }
        AddMeaning(group, meaning, 0);
        return group;
    }
    // A new group of the concept, with the head word of the text when given;
    // the sentence's first group when it has none.
    GENERATED_WORD_GROUP* Group(CONCEPT* meaningConcept, const char* head = nullptr)
    {
        GENERATED_WORD_GROUP* group = GENERATED_WORD_GROUP::Create(m.memory);
        group->pConcept = meaningConcept;
        if (head)
            group->AddHeadWord(Form(head), meaningConcept);
        if (!sentence->pFirstGroup)
            sentence->pFirstGroup = group;
        return group;
    }
    // The French word list of Debian's wfrench (installed for the tests by
    // scripts/install-deps.sh), in UTF-8; empty when it is missing.
    static const std::set<std::string>& FrenchWords()
    {
        static const std::set<std::string> words = [] {
            std::set<std::string> read;
            std::ifstream list("/usr/share/dict/french");
            for (std::string line; std::getline(list, line);)
                read.insert(line);
            return read;
        }();
        return words;
    }
    // The Windows-1252 words of the text (separated by blanks) that the
    // French word list lacks, in UTF-8; a note when the list is missing.
    static std::string NotFrench(const std::string& text)
    {
        if (FrenchWords().empty())
            return "(wfrench is not installed: scripts/install-deps.sh)";
        std::string missing;
        std::istringstream words(text);
        for (std::string word; words >> word;) {
            char utf8[3 * GENERATED_WORD::kTextMax + 1] = {};
            AnsiToUtf8(word.c_str(), static_cast<int32_t>(word.size()), utf8);
            if (!FrenchWords().count(utf8))
                missing += (missing.empty() ? "" : " ") + std::string(utf8);
        }
        return missing;
    }
    // The words of the sentence's text that the French word list lacks: the
    // end marks and commas dropped, the first capital lowered, proper names
    // (the tests' people, any capitalised word after the first) and numbers
    // left out. A word the list holds whole (aujourd'hui, quelqu'un) is
    // French; else elided words (l', d') and joined pronouns (manges-tu) are
    // split and taken in their whole form.
    static std::string MissingFrench(const std::string& text)
    {
        std::string spaced;
        for (size_t i = 0; i < text.size(); ++i) {
            const char c = text[i];
            if (c == '.' || c == '?' || c == '!' || c == ',')
                continue;
            spaced += i == 0 ? static_cast<char>(std::tolower(static_cast<unsigned char>(c))) : c;
        }
        const auto skipped = [](const std::string& word) {
            return word.empty() || word == "pierre" || word == "marie" || word == "tobrel" || word == "t" ||
                   std::isupper(static_cast<unsigned char>(word[0])) ||
                   std::isdigit(static_cast<unsigned char>(word[0]));
        };
        std::string missing;
        std::istringstream words(spaced);
        for (std::string word; words >> word;) {
            if (skipped(word) || NotFrench(word).empty())
                continue;
            std::string part;
            for (size_t i = 0; i <= word.size(); ++i) {
                if (i < word.size() && word[i] != '-' && word[i] != '\'') {
                    part += word[i];
                    continue;
                }
                if (i < word.size() && word[i] == '\'')
                    part += 'e';
                const std::string found = skipped(part) ? std::string() : NotFrench(part);
                if (!found.empty())
                    missing += found + " ";
                part.clear();
            }
        }
        return missing;
    }
    // A sentence of the speaker to the listener whose subject is the
    // concept (its head word the noun), with an empty verb group.
    void Subject(CONCEPT* subject, const char* head = nullptr)
    {
        sentence->pSpeaker = m.agent;
        sentence->pListener = listener;
        sentence->pSubjectGroup = Group(subject, head);
        sentence->pVerbGroup = Group(nullptr);
        sentence->pTargetGroup = nullptr;
        sentence->uGenFlags = 0;
    }
    // The speaker and the listener together.
    CONCEPT* We()
    {
        CONCEPT* we = m.memory->CreateConcept(m.memory->GetAccessConcept(AX_person), "speakerAndListener", 0, 1.0f);
        CONCEPT::AddParent(m.agent, we, 1.0f);
        CONCEPT::AddParent(listener, we, 1.0f);
        return we;
    }
    // The group's words, separated by blanks.
    static std::string Text(const GENERATED_WORD_GROUP* group)
    {
        std::string text;
        for (int32_t i = 0; i < group->aWords.count; ++i)
            text += (i ? " " : "") + std::string(group->aWords[i]->szText);
        return text;
    }
};
