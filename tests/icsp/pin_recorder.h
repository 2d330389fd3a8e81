#pragma once
// A pin-level stand-in for the wire tests: it records every CBUS write, the
// PGD level at each rising PGC edge while the host drives PGD, and answers
// with scripted 16-bit words, most significant bit first, on the rising
// edges that come while the host has let go of PGD. When the host lets go
// of PGD it reads busy (high) for busyLooks looks, then ready (low).
#include "sim_pin_target.h"

#include <cstdint>
#include <vector>

class TPinRecorder : public SimPinTarget {
public:
  struct Write {
    uint8_t outputs;
    uint8_t levels;
  };

  void drive(uint8_t outputs, uint8_t levels) override {
    const bool rising = (outputs & levels & 0x2) && !(last.outputs & last.levels & 0x2);
    if ((last.outputs & 0x4) && !(outputs & 0x4)) {
      busyLeft = busyLooks;
      level = 0;
    }
    writes.push_back({outputs, levels});
    last = {outputs, levels};
    if (!rising)
      return;
    if (outputs & 0x4) {
      sent.push_back((levels & 0x4) ? 1 : 0);
    } else if (!answer.empty()) {
      level = (answer.front() >> (15 - answerBit)) & 1;
      if (++answerBit == 16) {
        answer.erase(answer.begin());
        answerBit = 0;
      }
    }
  }
  uint8_t sense() const override {
    if (busyLeft != 0) {
      busyLeft -= busyLeft > 0 ? 1 : 0;
      return 0x4;
    }
    return level ? 0x4 : 0;
  }
  uint8_t drivenByTarget() const override { return 0x4; }

  // The bits the host sent, regrouped as 16-bit words, first bit highest.
  std::vector<uint16_t> sentWords() const {
    std::vector<uint16_t> words;
    for (size_t i = 0; i + 16 <= sent.size(); i += 16) {
      uint16_t w = 0;
      for (size_t b = 0; b < 16; ++b)
        w = uint16_t(w << 1 | sent[i + b]);
      words.push_back(w);
    }
    return words;
  }

  std::vector<Write> writes;
  std::vector<int> sent;
  std::vector<uint16_t> answer;
  int busyLooks = 0; // < 0: never ready

private:
  Write last{0, 0};
  int answerBit = 0;
  int level = 0;
  mutable int busyLeft = 0;
};
