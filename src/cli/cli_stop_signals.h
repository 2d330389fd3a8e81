#pragma once
// The signals that ask a command to stop: Ctrl-C (SIGINT), and SIGTERM and
// SIGHUP from service managers, scripts and closed terminals. While an
// object lives they are only counted; the shell takes the counts at its
// next look (cli_shell.h).
class TCliStopSignals {
public:
  TCliStopSignals();
  ~TCliStopSignals();
  TCliStopSignals(const TCliStopSignals &) = delete;
  TCliStopSignals &operator=(const TCliStopSignals &) = delete;

  static int interrupts(); // SIGINT
  static int ends();       // SIGTERM and SIGHUP
};
