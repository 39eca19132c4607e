// A process's end on Win32 is its exit code alone: no signal ends it as on
// POSIX, so the wait-status questions asked of a run's end have these answers.
#pragma once

#define WIFEXITED(status) true
#define WEXITSTATUS(status) (status)
#define WIFSIGNALED(status) false
#define WTERMSIG(status) 0
