// Starting programs, Windows or (under Wine) Unix ones.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "platform/ScopedWin.h"

namespace pmb {

// Whether the command line's program is a Unix program run by Wine: a path from the Unix root.
bool IsUnixCommand(const std::wstring& command);

// Starts command. For a Windows program, process receives its handle. Wine hands back no
// handles for a Unix program: the fields it leaves hold whatever was on its stack, which may be
// the values of unrelated handles of this process (a cached registry key among them), so they
// are dropped unread and process stays empty; such a program is followed by its Unix id.
// Under Wine, CREATE_NO_WINDOW gives a Unix program /dev/null for its standard input and output
// instead of the startup's handles: pass creationFlags 0 to hand it those.
bool StartProgram(std::wstring command, bool inheritHandles, STARTUPINFOW& startup,
                  ScopedKernelHandle* process, DWORD* error,
                  DWORD creationFlags = CREATE_NO_WINDOW);

// Starts a Windows program that inherits exactly `inherit` (no other handle of this process, so
// a program started at the same time on another thread never holds them) inside the job that
// kills its members when this process ends, however it ends. The program is put into the job
// before it runs.
bool StartProgramInJob(std::wstring command, const std::vector<HANDLE>& inherit,
                       STARTUPINFOW& startup, ScopedKernelHandle* process, DWORD* error);

// Whether a Unix process still runs, as /proc shows it through Wine's Z: drive; a zombie has
// ended (only its parent has not collected it yet). Process and thread ids share one space, and
// /proc answers for a thread's id too: an id that names a thread (of this very process, say)
// is no process.
bool UnixProcessAlive(DWORD pid);

// When the Unix process started (clock ticks after boot, from /proc), so that a process can be
// told from a later one that was given the same id; 0 when there is no such process.
unsigned long long UnixProcessStartTime(DWORD pid);

// Whether pid still names the process that had startTime: alive, and not a later process that
// reuses the id.
bool UnixProcessIs(DWORD pid, unsigned long long startTime);

// Kills a Unix process with signal 9 and waits up to timeoutMs for it to be gone. True when it
// is gone.
bool KillUnixProcess(DWORD pid, DWORD timeoutMs = 5000);

}  // namespace pmb
