/*
 * Empty bodies, so a caller pays only for its arguments and the call.
 */
#include "stub_calls.h"

namespace stub {
// Inlined, an empty body would leave no call to time.
__attribute__((noinline)) void fill(u32) {}
__attribute__((noinline)) void plot(f32, f32, u32) {}
__attribute__((noinline)) void line(f32, f32, f32, f32, u32) {}
__attribute__((noinline)) void rectangle(f32, f32, f32, f32, u32, u8) {}
__attribute__((noinline)) void printf(f32, f32, u8[], u32, f32, const char*, ...) {}
}  // namespace stub
