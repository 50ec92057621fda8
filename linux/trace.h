// The pass trace: one line per game pass, written as the platform sees the
// passes go by (the system knows nothing of it).
#ifndef POINTCHIP_LINUX_TRACE_H
#define POINTCHIP_LINUX_TRACE_H

#include <string>

#include "output.h"

// Starts tracing into the output; false with a message when it cannot be
// written.
bool startTrace(Output& output, std::string& error);
// Writes what is left and closes the file. False when any write of the trace
// failed; each failure is reported on stderr when it happens.
bool endTrace();
// What the trace sees of the platform's calls (see host::onScan, onFill).
void traceScan();
void traceFill();

#endif
