// The memory as the program's entry builds it: the entry's option bits, the
// name "Brevanta", the engine's services, and the authored base dump in place
// of the local dump file. Checks the options word, the block reason, the
// start-up trace lines and that every well-known handle finds its concept.
#include "core/exports.h"
#include "core/log.h"
#include "core/trace.h"
#include "memory/engine/memory_load_save.h"
#include "memory/model/access_struct.h"
#include "memory/model/concept.h"
#include "memory/model/memory.h"
#include "memory/model/memory_api.h"
#include "memory/model/memory_lock.h"
#include "memory/model/memory_services.h"
#include "memory/model/static_types.h"
#include "platform/debug_output.h"

#include "../model/trace_lines.h"
#include "../model/text_capture.h"
#include "base_dump_path.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

// The engine's load with the base dump in place of "Res/MemDumpV2.json":
// the same trace scope, no user-key file touched (the key stays 0, which
// names no user).
void LoadBaseDump(MEMORY* memory)
{
    TimedTraceScope scope("Loading Memory", true);
    MemoryLoadFrom(memory, BaseDumpPath().c_str());
}

// The log without the lines of actuators left unbound because this program
// exports no actuator callback of that name (the program's callbacks live
// in a library these tests do not link).
std::string WithoutUnboundActuators(const std::string& log)
{
    const std::string head = "ACTUATOR: no callback exported as \"";
    const std::string tail = "\": left unbound";
    std::string kept;
    for (const std::string& line : TraceLines(log)) {
        const bool unbound = line.rfind(head, 0) == 0 && line.size() > head.size() + tail.size() &&
                             line.compare(line.size() - tail.size(), tail.size(), tail) == 0;
        const std::string name = unbound ? line.substr(head.size(), line.size() - head.size() - tail.size()) : "";
        if (!unbound || MODULE_RECORD::Own().FindExport(name.c_str(), EXPORT_KIND::ACTUATOR_CALLBACK))
            kept += line + "\n";
    }
    return kept;
}

class MemoryEntry : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = GetMemoryServices();
        GetMemoryServices().load = LoadBaseDump;
        capture = std::make_unique<TEXT_CAPTURE>();
    }
    void TearDown() override
    {
        GetMemoryServices() = saved;
        capture.reset();
    }
    static std::string Trace() { return TEXT_CAPTURE::Trace(); }
    static std::string Log() { return TEXT_CAPTURE::Log(); }

    MEMORY_SERVICES_t saved;
    std::unique_ptr<TEXT_CAPTURE> capture;
};

TEST_F(MemoryEntry, BuiltAsTheProgramBuildsIt)
{
    MEMORY_OPTIONS_t options;
    MakeMemoryOptions(&options, kEntryMemoryOptions);
    MEMORY* memory = new MEMORY("Brevanta", options);
    const std::vector<std::string> lines = TraceLines(Trace());

    // Update thread, concept passes, no pipeline queueing, offline, block kind 2.
    EXPECT_EQ(memory->options, 0x08Fu);
    EXPECT_EQ(memory->GetBlockKind(), 2);
    EXPECT_STREQ(memory->blockReason, "le client est bloqu\xE9 par d\xE9"
                                      "faut");
    EXPECT_EQ(memory->HasUpdateThread(), 1);
    EXPECT_TRUE(memory->internalFlags & kMemoryReady);
    EXPECT_STREQ(memory->cs.name, "MEMORY.CS");
    EXPECT_STREQ(memory->name.c_str(), "Brevanta");

    const std::vector<std::string> expected = {
        "MEMORY::InitSemantic start...",
        "\tLoading Memory start...",
        "\t\t-MEMORY::ParseDump start...",
        "\t\t\t-Loading structures start...",
        "\t\t\t\t-Loading concepts done (Nms)",
        "\t\t\t\t-Loading relations done (Nms)",
        "\t\t\t-Loading structures done (Nms)",
        "\t\t-MEMORY::ParseDump done (Nms)",
        "\tLoading Memory done (Nms)",
        "\tMemoryFix::RunAll start...",
        "\t\t-FixNonActionLinks done (Nms)",
        "\t\t-ReCalcPowers done (Nms)",
        "\t\t-SuppressUnusedGrammarItems done (Nms)",
        "\t\t-FixUpdates done (Nms)",
        "\tMemoryFix::RunAll done (Nms)",
        "MEMORY::InitSemantic done (Nms)",
    };
    EXPECT_EQ(lines, expected) << Trace();
    EXPECT_EQ(WithoutUnboundActuators(Log()), "") << "the base dump loads without a problem";
    EXPECT_EQ(GetDumpLoadWarning(memory), nullptr);

    // Every well-known handle finds the concept of its name.
    for (int32_t i = 0; i < AX_COUNT; ++i) {
        CONCEPT* node = memory->GetAccessConcept(static_cast<ACCESS_INDEX>(i));
        ASSERT_NE(node, nullptr) << kAccessNames[i];
        EXPECT_EQ(memory->accesses[i]->element, static_cast<INTERFACEABLE*>(node)) << kAccessNames[i] << ": cached";
        EXPECT_STREQ(INTERFACEABLE::GetName(node), kAccessNames[i]);
    }
    for (int32_t i = 0; i < GX_COUNT; ++i) {
        CONCEPT* node = memory->GetGrammarConcept(static_cast<GRAMMAR_ACCESS_INDEX>(i));
        ASSERT_NE(node, nullptr) << kGrammarAccessNames[i];
        EXPECT_STREQ(INTERFACEABLE::GetName(node), kGrammarAccessNames[i]);
    }
    CONCEPT* owner = memory->GetOwnerConcept();
    ASSERT_NE(owner, nullptr) << "the dump binds the owner access";
    EXPECT_EQ(memory->FindConceptByNameId(0x4A8A3C57), owner);

    // The helpers on the real vocabulary.
    {
        MEMORY_LOCK lock(memory);
        CONCEPT* person = memory->GetAccessConcept(AX_person);
        CONCEPT* question = memory->ResolveConceptName("WH$person");
        ASSERT_NE(question, nullptr);
        EXPECT_STREQ(INTERFACEABLE::GetName(question), "WH:person");
        EXPECT_TRUE(CONCEPT::IsA(question, person));
        EXPECT_TRUE(CONCEPT::IsA(question, memory->GetAccessConcept(AX_whWord)));
        CONCEPT* two = memory->GetNumberConcept(2.0f);
        EXPECT_TRUE(CONCEPT::IsA(two, memory->GetAccessConcept(AX_numberResult)));
        EXPECT_EQ(memory->GetNumberConcept(2.0f), two);
        BRACKET_ENTRY entry{};
        ASSERT_EQ(entry.Parse(memory, "<Actor, inheriteAction, person> | who is a person"), 1);
        EXPECT_EQ(entry.bracket->GetConcept(0), memory->GetAccessConcept(AX_Actor));
        EXPECT_EQ(entry.bracket->GetConcept(2), person);
        EXPECT_STREQ(entry.comment, " who is a person");
        entry.Clear();
    }
    delete memory;
}

int32_t MemoryConceptCount(MEMORY* memory)
{
    TYPE_TABLE* table = memory->GetTableFor(StaticType(ST_CONCEPT));
    return table ? table->elements.count : -1;
}

// A construction asked to stop reads no more of its dump once it sees the
// request: the memory is left unready, with the dump's concepts unread, no
// update thread, no repair pass, no warning on the dump (it was not judged),
// and the request is not kept past the constructor; it still ends cleanly.
TEST_F(MemoryEntry, AStoppedLoadLeavesTheMemoryUnreadyAndUnrepaired)
{
    MEMORY_OPTIONS_t options;
    MakeMemoryOptions(&options, kEntryMemoryOptions);
    auto* whole = new MEMORY("Brevanta", options);
    const int32_t wholeConcepts = MemoryConceptCount(whole);
    delete whole;

    std::atomic<bool> stop{true};
    options.loadStop = &stop;
    capture.reset();
    capture = std::make_unique<TEXT_CAPTURE>();
    MEMORY* memory = new MEMORY("Brevanta", options);
    EXPECT_FALSE(memory->internalFlags & kMemoryReady);
    EXPECT_EQ(memory->HasUpdateThread(), 0);
    EXPECT_EQ(memory->loadStop, nullptr);
    EXPECT_LT(MemoryConceptCount(memory) * 10, wholeConcepts) << "the dump was read on";
    EXPECT_EQ(Trace().find("MemoryFix::RunAll"), std::string::npos) << Trace();
    EXPECT_EQ(GetDumpLoadWarning(memory), nullptr);
    delete memory;
}

} // namespace
