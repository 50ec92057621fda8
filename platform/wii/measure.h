// The processor time a presented frame of the game takes, measured with the
// console's own time base, in a build made to measure it (make MEASURE=1):
// a player's build measures nothing and writes nothing.
#ifndef POINTCHIP_WII_MEASURE_H
#define POINTCHIP_WII_MEASURE_H

#ifdef POINTCHIP_MEASURE
// A frame of the game is presented: its passes are done; what they drew is
// sent to the graphics processor; then it is copied out and the retrace
// waited for.
void measurePresentBegins();
void measureSent();
// The wait for the retrace begins, and ends.
void measureWaitBegins();
void measureWaitEnds();
// Writes what was measured to /headroom.txt on the card: one line per game
// frame that followed another, in microseconds from the end of the wait
// before it: to the end of its passes, to the end of sending their drawing,
// to the start of its own wait and to its end.
void measureSave();
#else
inline void measurePresentBegins() {}
inline void measureSent() {}
inline void measureWaitBegins() {}
inline void measureWaitEnds() {}
inline void measureSave() {}
#endif

#endif
