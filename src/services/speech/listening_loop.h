// A memory's spoken input: StartListeningLoop prepares the memory for
// language input (the recogniser's default sentence models and the cue model
// file) and, when the memory has the audio option, creates its recorder (push
// to talk: Scroll Lock) and the thread "TaviMemory Listening Loop Thread".
// That thread takes each finished recording, sends it to the speech-to-text
// service and hands the transcript, in Windows-1252, to the memory's
// input-text callback under the memory lock. When the capture device does not
// open, the set-up says so (log line and toast naming the device and the
// reason, kept in the memory's speech record for the memory tool) and starts
// neither the recorder nor the thread.
//
// A recording is consumed once and its file deleted: transcribed and handed
// over, or dropped (switch "bSTT" off, recording not allowed, memory paused,
// unreadable file, failed exchange, empty answer, no callback). A transcript
// is spoken French: a leading '<' is taken out so that it never reads as
// relation notation.
//
// The loop ends when the process run flag is cleared or when the memory
// shuts down: the shut-down (StopMemorySpeech) stops the loop, cancelling a
// running exchange, then the recorder, before it joins the lock's owners.
#pragma once

#include <cstdint>

struct MEMORY;

// The loop's start and stop; StartListeningLoop is called once per memory by
// the memory window's main thread right after it builds its memory, and
// returns non-zero when the listening thread was started.
int32_t StartListeningLoop(MEMORY* memory);
// The thread body; argument: the loop's record.
uint32_t ListeningLoopThread(uintptr_t argument);
// Stops the memory's loop and recorder (bounded waits); the memory's speech
// record's stop routine.
void StopListeningLoop(MEMORY* memory);

// Takes the relation-notation mark out of a transcript: while the text,
// after blanks, starts with '<', that character is removed.
void KeepAsSpokenText(char* text);
