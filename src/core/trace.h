// Timed trace scopes: long operations write "start..." and "done (Nms)" lines
// to the debugger output, indented by their nesting depth on each thread.
//
// Lines are formatted into 512-byte buffers and cut when longer (a cut
// "start..." line keeps its line end). Each thread's indentation text holds
// at most 127 tabs: deeper scopes print 127, and the depth itself is still
// counted so that the levels above come back in step.
#pragma once

#include <cstdint>

// Returns the calling thread's indentation text (one tab per nesting level)
// after adding step to the thread's depth; step 0 only reads it.
const char* TraceIndent(int32_t step);

class TimedTraceScope {
public:
    using END_CALLBACK = void (*)(TimedTraceScope* scope);

    // Verbose scopes print "<indent><name> start...\n" now and indent the
    // scopes inside them. name is not copied: it must outlive the scope.
    TimedTraceScope(const char* name, bool verbose, END_CALLBACK endCallback = nullptr);
    ~TimedTraceScope();
    TimedTraceScope(const TimedTraceScope&) = delete;
    TimedTraceScope& operator=(const TimedTraceScope&) = delete;

    const char* name;    // not owned
    int64_t start;       // performance-counter value at construction
    int32_t verbose;     // 0 or 1
    END_CALLBACK endCallback; // null = none

protected:
    // Prints "<indent><name> done (Nms)", lets the end callback add its words
    // and ends the line; runs once, the destructor calls it if nobody did.
    // A class that derives from the scope to give its end callback words of
    // its own (a result, a count) calls End in its own destructor, so that the
    // callback reads them while they are still alive.
    void End();

private:
    bool ended_ = false;
};
