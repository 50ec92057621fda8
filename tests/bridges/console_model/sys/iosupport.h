// A stand-in for the C library's table of devices: which are mounted.
#ifndef POINTCHIP_TESTS_CONSOLE_MODEL_IOSUPPORT_H
#define POINTCHIP_TESTS_CONSOLE_MODEL_IOSUPPORT_H

// The device named before the colon of `name` ("usb:"), or -1.
extern "C" int FindDevice(const char* name);

#endif
