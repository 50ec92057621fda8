// The first remote's report format, asked of the driver only while the
// remote is connected (report_format.cpp).
#ifndef POINTCHIP_WII_REPORT_FORMAT_H
#define POINTCHIP_WII_REPORT_FORMAT_H

// At each scan: once the remote has connected, the format the system asked
// for is asked of the driver; once it has gone, the driver's is put back to
// buttons alone, for the next connection.
void keepReportFormat();

#endif
