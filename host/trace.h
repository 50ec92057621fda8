// The pass trace: one line per game pass, written as the platform sees the
// passes go by (the system knows nothing of it).
#ifndef POINTCHIP_HOST_TRACE_H
#define POINTCHIP_HOST_TRACE_H

#include <string>

// Starts tracing into the file; false with a message when it cannot be written.
bool startTrace(const std::string& path, std::string& error);
// Writes what is left and closes the file.
void endTrace();
// What the trace sees of the platform's calls (see host::onScan, onFill).
void traceScan();
void traceFill();

#endif
