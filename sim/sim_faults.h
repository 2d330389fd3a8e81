#pragma once
// Named fault switches of the instrument's replies. They stay in force until
// cleared, so a test sets one, runs the tool and reads the counters.

struct SimFaults {
  bool silence = false;        // no reply at all
  int noiseBytes = 0;          // garbage (never a start byte) before the reply
  bool startByteNoise = false; // garbage holding start bytes before the reply
  bool badChecksum = false;    // byte sum of the reply not 0
  bool wrongCommand = false;   // reply's command field not inverted in bit 5
  bool badEndByte = false;     // last byte not the end byte
  int cutShortBy = 0;          // bytes missing from the reply's end
  int surplusBytes = 0;        // extra bytes right behind the reply
  int delayMs = 0;             // reply held back this long
  int splitAt = 0;             // reply sent in two pieces: this many bytes,
  int splitGapMs = 0;          // then the rest this much later
};
