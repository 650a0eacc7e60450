// The debugger tests' target child: spawning, commands, and the target mode
// itself (a test that does nothing outside the mode).
#include "target_process.h"

#include "language/understanding/word_pieces.h"
#include "memory/engine/relations/engine_types.h"
#include "memory/engine/word_meanings.h"
#include "memory/model/access_struct.h"
#include "memory/model/concept.h"
#include "memory/model/core_types.h"
#include "memory/model/entry_scratch.h"
#include "memory/model/static_types.h"
#include "memory_ui/concept_graph.h"
#include "memory/model/memory.h"
#include "memory/model/memory_lock.h"
#include "memory/model/relation.h"
#include "shell/viewer/message_box.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

const char kTargetModeVariable[] = "BREVANTA_DEBUGGER_TARGET";
const char kTargetSizedTypeName[] = "DEBUGGER_TEST_SIZED";

namespace {

constexpr int kReadyTimeoutMs = 20000;
constexpr int kReplyTimeoutMs = 10000;
// The longest a "busy" target waits for the command that ends it.
constexpr int kBusyLimitMs = 60000;

void WriteAll(int fd, const std::string& text)
{
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        done += static_cast<size_t>(n);
    }
}

std::string ReportLine(const TARGET_REPORT& r)
{
    std::string line;
    for (const auto& [name, address] : r) {
        char item[96];
        std::snprintf(item, sizeof item, "%s=%zx ", name.c_str(), address);
        line += item;
    }
    return line + "\n";
}

bool ParseReport(const std::string& line, TARGET_REPORT* r)
{
    r->clear();
    size_t at = 0;
    while (at < line.size()) {
        size_t end = line.find(' ', at);
        if (end == std::string::npos)
            end = line.size();
        const std::string item = line.substr(at, end - at);
        const size_t equals = item.find('=');
        if (equals != std::string::npos)
            (*r)[item.substr(0, equals)] = static_cast<uintptr_t>(std::strtoull(item.c_str() + equals + 1, nullptr, 16));
        at = end + 1;
    }
    return !r->empty();
}

} // namespace

TARGET_PROCESS::TARGET_PROCESS()
{
    int in[2], out[2];
    if (::pipe2(in, O_CLOEXEC) != 0)
        return;
    if (::pipe2(out, O_CLOEXEC) != 0) {
        ::close(in[0]);
        ::close(in[1]);
        return;
    }
    pid_ = ::fork();
    if (pid_ == 0) {
        ::dup2(in[0], 0);
        const int report = ::dup(out[1]); // without close-on-exec
        char value[16];
        std::snprintf(value, sizeof value, "%d", report);
        ::setenv(kTargetModeVariable, value, 1);
        ExecOwnDisabledTest("DebuggerTarget.DISABLED_Run");
    }
    ::close(in[0]);
    ::close(out[1]);
    commands_ = in[1];
    replies_ = out[0];
    if (pid_ < 0)
        return;
    ready_ = ParseReport(ReadLine(kReadyTimeoutMs), &report_);
}

TARGET_PROCESS::~TARGET_PROCESS()
{
    if (commands_ >= 0)
        ::close(commands_);
    if (pid_ > 0) {
        // The child ends when its input closes; a bounded wait, then a kill.
        for (int i = 0; i < 500; ++i) {
            if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
                pid_ = -1;
                break;
            }
            ::usleep(10000);
        }
        if (pid_ > 0)
            Kill();
    }
    if (replies_ >= 0)
        ::close(replies_);
}

void ExecOwnDisabledTest(const char* name)
{
    // Nothing allocates between the fork and the exec: another thread may
    // have held the allocator's lock at the fork.
    char self[] = "/proc/self/exe";
    char filter[160];
    std::snprintf(filter, sizeof filter, "--gtest_filter=%s", name);
    char disabled[] = "--gtest_also_run_disabled_tests";
    char* argv[] = {self, filter, disabled, nullptr};
    ::execv(self, argv);
    ::_exit(127);
}

void TARGET_PROCESS::Kill()
{
    if (pid_ <= 0)
        return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

std::string TARGET_PROCESS::Command(const std::string& line)
{
    if (commands_ < 0)
        return "";
    WriteAll(commands_, line + "\n");
    std::string reply = ReadLine(kReplyTimeoutMs);
    ParseReport(reply, &report_);
    return reply;
}

std::string TARGET_PROCESS::ReadLine(int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        size_t end = pending_.find('\n');
        if (end != std::string::npos) {
            std::string line = pending_.substr(0, end);
            pending_.erase(0, end + 1);
            return line;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || replies_ < 0)
            return "";
        pollfd entry{replies_, POLLIN, 0};
        if (::poll(&entry, 1, static_cast<int>(left.count())) <= 0)
            continue;
        char buffer[256];
        ssize_t n = ::read(replies_, buffer, sizeof buffer);
        if (n <= 0)
            return "";
        pending_.append(buffer, static_cast<size_t>(n));
    }
}

//-------------------------------------------------------------------------
// The target mode
//-------------------------------------------------------------------------

namespace {

// Reads command lines from standard input until it closes.
bool ReadCommand(std::string* line)
{
    line->clear();
    char c;
    for (;;) {
        ssize_t n = ::read(0, &c, 1);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        if (c == '\n')
            return true;
        line->push_back(c);
    }
}

} // namespace

// Burns processor time for the given time or, with untilInput, until a line
// waits on standard input (then at most that long).
void BurnProcessorTime(int milliseconds, bool untilInput = false)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    volatile uint64_t sink = 0;
    while (std::chrono::steady_clock::now() < end) {
        for (int i = 0; i < 1000; ++i)
            sink = sink + static_cast<uint64_t>(i);
        pollfd input{0, POLLIN, 0};
        if (untilInput && ::poll(&input, 1, 0) != 0)
            return;
    }
}

// Arrays the copier is shown: a sound one of two concepts, one too long to
// be read and one whose capacity is below its count.
// Zeros follow each, so that no neighbour reads as the rest of an
// allocator-backed array.
struct FAKE_ARRAY {
    int32_t count;
    int32_t capacity;
    void* data;
    uint8_t zeros[32];
};

TEST(DebuggerTarget, DISABLED_Run)
{
    const char* value = std::getenv(kTargetModeVariable);
    if (!value)
        GTEST_SKIP() << "the debugger tests' target runs only as their child";
    const int report = std::atoi(value);
    // A type only the target has, and one the tests register with another size.
    const TYPE_REGISTRATION own = {"DEBUGGER_TEST_TARGET_ONLY", TYPE_KIND_RECORD_POOL, 8, nullptr, nullptr, nullptr,
                                   nullptr, nullptr};
    const TYPE_REGISTRATION sized = {kTargetSizedTypeName, TYPE_KIND_RECORD_POOL, 16, nullptr, nullptr, nullptr,
                                     nullptr, nullptr};
    RegisterType(nullptr, own);
    RegisterType(nullptr, sized);
    MEMORY* memory = new MEMORY();
    memory->name.Assign("DebuggerTarget", -1);
    CONCEPT* table = memory->CreateConcept(nullptr, "table", 0, 1.0f);
    CONCEPT* chaise = memory->CreateConcept(nullptr, "chaise", 0, 1.0f);
    CONCEPT* avoir = memory->CreateConcept(nullptr, "avoir", 0, 1.0f);
    avoir->conceptFlags |= kConceptAction;
    RELATION* relation = CONCEPT::CreateRelation(table, avoir, chaise, nullptr, 1.0f, 0);
    // A word form of prefix + root + suffix, made from another form.
    WORD_PREFIX* prefix = WORD_PREFIX::CreateNew(memory, "re");
    WORD_ROOT* root = WORD_ROOT::CreateNew(memory, "chant", {});
    WORD_SUFFIX* suffix = WORD_SUFFIX::CreateNew(memory, "er", {});
    ASSOCIATION* form = ASSOCIATION::Create(memory);
    ASSOCIATION* source = ASSOCIATION::Create(memory);
    if (form && source) {
        form->pPrefix = prefix;
        form->pRoot = root;
        form->pSuffix = suffix;
        source->pRoot = root;
        ASSOCIATION::Link(source, form);
        // A neighbour of another type: never taken for a form.
        *form->aSources.Push() = reinterpret_cast<ASSOCIATION*>(table);
    }
    if (prefix)
        *prefix->aConcepts.Push() = table;
    // An actuator bound to a name and holding a function of this process.
    ACTUATOR* actuator = ACTUATOR::Create(memory);
    if (actuator) {
        actuator->name.Assign("DebuggerTargetAction", -1);
        actuator->callback = [](RELATION*) { return 1.0f; };
    }
    // A named handle resolved on a concept of its name.
    CONCEPT* named = memory->CreateConcept(nullptr, kAccessNames[0], 0, 1.0f);
    if (memory->accesses[0])
        memory->accesses[0]->Get();
    // The records of a relation graph of this process's viewer.
    static FAKE_ARRAY graphStandIn = {0, 0, nullptr, {}};
    CONCEPT_GRAPH* graph = reinterpret_cast<CONCEPT_GRAPH*>(&graphStandIn);
    alignas(16) static uint8_t nodeStorage[sizeof(CONCEPT_GRAPH::C)];
    alignas(16) static uint8_t elemStorage[sizeof(CONCEPT_GRAPH::ELEM)];
    auto* node = static_cast<CONCEPT_GRAPH::C*>(StaticType(ST_CONCEPT_GRAPH_C)->factory(nodeStorage, memory));
    auto* elem = static_cast<CONCEPT_GRAPH::ELEM*>(StaticType(ST_CONCEPT_GRAPH_ELEM)->factory(elemStorage, memory));
    node->graph = graph;
    elem->graph = graph;
    elem->ownNode.graph = graph;
    // The types under construction, one of them no type at all.
    *memory->constructionStack.Push() = reinterpret_cast<TYPE_DESC*>(&graphStandIn);
    *memory->constructionStack.Push() = StaticType(ST_CONCEPT);
    // A walk of this process marked the relation's ends.
    if (relation)
        for (COMPLETE_RELATION* end : table->relationEnds)
            if (end && end->relation == relation) {
                ENTRY_SCRATCH::SetWord(end, 1, 1);
                ENTRY_SCRATCH::SetWord(end, 5, 7);
            }
    // The relation's entry at its subject overrides its entry at its target.
    COMPLETE_RELATION* subjectEnd = relation ? relation->FindEndEntry(0) : nullptr;
    COMPLETE_RELATION* targetEnd = relation ? relation->FindEndEntry(2) : nullptr;
    if (subjectEnd && subjectEnd->relation && targetEnd && targetEnd->relation) {
        *subjectEnd->EditOverrideLists().overrides.Push() = targetEnd;
        *targetEnd->EditOverrideLists().overriddenBy.Push() = subjectEnd;
    }
    // The relation's update record is one of the memory's (made last), the concepts keep
    // the process's default record.
    MEMORY_UPDATE* update = MEMORY_UPDATE::Create(memory);
    if (relation && update)
        relation->currentUpdate = update;
    static void* elements[3] = {table, chaise, nullptr};
    static FAKE_ARRAY array = {2, 3, elements, {}};
    static FAKE_ARRAY longArray = {2, 0x100000, elements, {}};
    static FAKE_ARRAY shortArray = {3, 2, elements, {}};
    TARGET_REPORT r;
    r["typeList"] = MemProcInfo.typeList;
    r["memories"] = MemProcInfo.memories;
    r["memory"] = reinterpret_cast<uintptr_t>(memory);
    r["table"] = reinterpret_cast<uintptr_t>(table);
    r["chaise"] = reinterpret_cast<uintptr_t>(chaise);
    r["avoir"] = reinterpret_cast<uintptr_t>(avoir);
    r["relation"] = reinterpret_cast<uintptr_t>(relation);
    r["update"] = reinterpret_cast<uintptr_t>(update);
    r["core"] = reinterpret_cast<uintptr_t>(relation ? &relation->data : nullptr);
    r["subjectEnd"] = reinterpret_cast<uintptr_t>(subjectEnd);
    r["targetEnd"] = reinterpret_cast<uintptr_t>(targetEnd);
    r["array"] = reinterpret_cast<uintptr_t>(&array);
    r["longArray"] = reinterpret_cast<uintptr_t>(&longArray);
    r["shortArray"] = reinterpret_cast<uintptr_t>(&shortArray);
    r["node"] = reinterpret_cast<uintptr_t>(table);
    r["form"] = reinterpret_cast<uintptr_t>(form);
    r["source"] = reinterpret_cast<uintptr_t>(source);
    r["prefix"] = reinterpret_cast<uintptr_t>(prefix);
    r["root"] = reinterpret_cast<uintptr_t>(root);
    r["suffix"] = reinterpret_cast<uintptr_t>(suffix);
    r["actuator"] = reinterpret_cast<uintptr_t>(actuator);
    r["named"] = reinterpret_cast<uintptr_t>(named);
    r["handle"] = reinterpret_cast<uintptr_t>(memory->accesses[0]);
    r["graphNode"] = reinterpret_cast<uintptr_t>(node);
    r["graphElem"] = reinterpret_cast<uintptr_t>(elem);
    // The concept table's elements: an array a watch row can show, with its
    // count and capacity as they are in this process.
    const auto reportConceptTable = [&] {
        const TYPE_TABLE* concepts = memory->tables[MT_CONCEPT];
        r["conceptTable"] = concepts ? reinterpret_cast<uintptr_t>(&concepts->elements) : 0;
        r["concepts"] = concepts ? static_cast<uintptr_t>(concepts->elements.count) : 0;
        r["conceptRoom"] = concepts ? static_cast<uintptr_t>(concepts->elements.capacity) : 0;
    };
    reportConceptTable();
    WriteAll(report, ReportLine(r));
    {
        // This thread is the memory's lock owner, which the debugger watches.
        MEMORY_LOCK lock(memory);
    }
    // A thread that takes the memory's lock now and then, as an idle
    // window's timers and update thread do: it changes nothing.
    std::atomic<int> tickPeriodMs{0};
    TYPE_TABLE* hiddenTable = nullptr; // the relation table while "unreadable table" holds
    std::string line;
    while (ReadCommand(&line)) {
        if (line == "quit")
            break;
        if (line.rfind("tick ", 0) == 0) {
            // It runs until the process ends (at once, below).
            if (tickPeriodMs.exchange(std::max(1, std::atoi(line.c_str() + 5))) == 0)
                std::thread([&] {
                    for (;;) {
                        { MEMORY_LOCK lock(memory); }
                        BurnProcessorTime(1);
                        std::this_thread::sleep_for(std::chrono::milliseconds(tickPeriodMs.load()));
                    }
                }).detach();
        } else if (line.rfind("churn ", 0) == 0) {
            // A thread that makes a concept ("churn1", "churn2", ...) every
            // <ms>, until the process ends: a target that never rests.
            const int periodMs = std::max(1, std::atoi(line.c_str() + 6));
            std::thread([memory, periodMs] {
                for (int n = 1;; ++n) {
                    const std::string name = "churn" + std::to_string(n);
                    {
                        MEMORY_LOCK lock(memory);
                        memory->CreateConcept(nullptr, name.c_str(), 0, 1.0f);
                    }
                    std::this_thread::sleep_for(std::chrono::milliseconds(periodMs));
                }
            }).detach();
        } else if (line == "unreadable table") {
            // The relation table's address now names a page that is not
            // mapped: a read of it fails, as when the target ends between
            // two reads. (Nothing of this process uses the table until
            // "readable table" puts it back.)
            const long page = ::sysconf(_SC_PAGESIZE);
            void* gone = ::mmap(nullptr, static_cast<size_t>(page), PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (gone != MAP_FAILED && ::munmap(gone, static_cast<size_t>(page)) == 0) {
                if (!hiddenTable)
                    hiddenTable = memory->tables[MT_RELATION];
                memory->tables[MT_RELATION] = static_cast<TYPE_TABLE*>(gone);
            }
        } else if (line == "readable table") {
            if (hiddenTable)
                memory->tables[MT_RELATION] = hiddenTable;
            hiddenTable = nullptr;
        } else if (line.rfind("concept ", 0) == 0) {
            MEMORY_LOCK lock(memory);
            r["node"] = reinterpret_cast<uintptr_t>(memory->CreateConcept(nullptr, line.c_str() + 8, 0, 1.0f));
            reportConceptTable();
        } else if (line.rfind("relation ", 0) == 0) {
            // "relation <subject> <link> <target>": a relation between three
            // concepts named, made when all three exist.
            char subject[64] = {}, link[64] = {}, target[64] = {};
            MEMORY_LOCK lock(memory);
            if (std::sscanf(line.c_str() + 9, "%63s %63s %63s", subject, link, target) == 3) {
                CONCEPT* s = memory->FindConceptByName(subject);
                CONCEPT* l = memory->FindConceptByName(link);
                CONCEPT* t = memory->FindConceptByName(target);
                if (s && l && t)
                    r["node"] = reinterpret_cast<uintptr_t>(CONCEPT::CreateRelation(s, l, t, nullptr, 1.0f, 0));
            }
            reportConceptTable();
        } else if (line.rfind("forget ", 0) == 0) {
            // The concept named leaves the memory, with its relations.
            MEMORY_LOCK lock(memory);
            if (CONCEPT* node = memory->FindConceptByName(line.c_str() + 7))
                memory->DeleteConcept(node);
            reportConceptTable();
        } else if (line.rfind("busy ", 0) == 0) {
            BurnProcessorTime(std::atoi(line.c_str() + 5));
        } else if (line == "busy") {
            // Busy until the next command, however late it comes: the reply
            // is sent first and says that the burning has begun.
            WriteAll(report, ReportLine(r));
            BurnProcessorTime(kBusyLimitMs, true);
            continue;
        }
        WriteAll(report, ReportLine(r));
    }
    // The memory's threads must not outlive it at exit: end at once.
    std::fflush(nullptr);
    ::_exit(0);
}

//-------------------------------------------------------------------------
// Message boxes
//-------------------------------------------------------------------------

namespace {

std::vector<std::string>& ShownBoxes()
{
    static std::vector<std::string> boxes;
    return boxes;
}

int32_t RecordBox(const MESSAGE_BOX_REQUEST& request)
{
    ShownBoxes().push_back(request.text ? request.text : "");
    return IDOK;
}

// Every box of the debugger tests is answered at once and recorded.
class BOX_ANSWERER : public testing::Environment {
public:
    void SetUp() override { SetMessageBoxTestHook(RecordBox); }
    void TearDown() override { SetMessageBoxTestHook(nullptr); }
};
testing::Environment* const g_boxAnswerer = testing::AddGlobalTestEnvironment(new BOX_ANSWERER);

} // namespace

std::vector<std::string> TakeShownBoxes()
{
    std::vector<std::string> boxes;
    boxes.swap(ShownBoxes());
    return boxes;
}
