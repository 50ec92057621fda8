// The fuzz build binds no call with --wrap (see system_calls.h): the
// platform's __real_ calls are the C library's own.
#include <stdio.h>
#include <time.h>

extern "C" FILE* __real_fopen(const char* path, const char* mode) { return fopen(path, mode); }
extern "C" time_t __real_time(time_t* t) { return time(t); }
