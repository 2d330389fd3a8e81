#pragma once
// Finds the reply in what the adapter delivers, checked after every read:
// a candidate from a start byte is complete, needs more, or is a start
// byte in noise, which drops one byte and looks for the next start byte.
#include <QByteArray>

class TReplyScanner {
public:
  explicit TReplyScanner(const QByteArray &request) : request_(request) {}

  // Adds what a read brought; true once the transaction is decided.
  bool add(const QByteArray &chunk);
  // Bytes the current candidate still lacks: the rest of its announced
  // length, else the rest of the shortest reply.
  int missing() const;
  // A candidate of a possible length that answers another command is judged
  // on everything that waits: add() wants the waiting bytes next, even none.
  bool wantsWaitingBytes() const { return lookAhead_; }
  // Bytes found behind an accepted reply make it one of the wrong length.
  void addSurplus(const QByteArray &bytes);
  // The candidate's announced length once it is plausible, else -1.
  int expected() const { return expected_; }
  // The result and the bytes it was decided on, also at the deadline.
  int result() const;
  QByteArray raw() const;

private:
  void dropTo(qsizetype from);

  QByteArray request_;
  QByteArray buffer_; // from the current candidate's start byte on
  int expected_ = -1;
  int failure_ = -1; // the first complete candidate that failed its check
  QByteArray failedRaw_;
  bool accepted_ = false;
  bool lookAhead_ = false;
};
