#pragma once
// The instrument's parameter list: descriptors, values, the value-text
// table, and the requests of the parameter command that serve them. Texts
// are kept as the instrument's own 8-bit bytes.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

// How the instrument takes a value written to it.
enum class SimWriteRule {
  Clamp,     // stores it clamped to its limits and replies with what it stored
  Refuse,    // keeps its value and replies with that (a computed or protected value)
  EchoClamp, // replies with the value sent, but stores it clamped
  Silent,    // does not answer the write
};

struct SimParameter {
  uint16_t code = 0;
  uint16_t flags = 0;
  uint16_t format = 0;
  int32_t min = 0;
  int32_t max = 0;
  int32_t def = 0;
  int32_t value = 0;
  QByteArray asc;  // ANSI text of format kind 10
  QByteArray unit; // instrument character set
  QByteArray name; // language 0; language 1 is derived from it
  // The initial value as the tool's parameter list shows it (blanks
  // removed); empty for live parameters, whose values change.
  QString shown;
  SimWriteRule writeRule = SimWriteRule::Clamp;
  // The limits the firmware clamps to when they are narrower than the ones
  // its descriptor states; empty: the descriptor's.
  std::optional<std::pair<int32_t, int32_t>> storeLimits;
};

struct SimValueText {
  uint16_t code = 0;
  uint16_t number = 0;
  std::vector<QByteArray> texts; // one per language
};

class SimParameterSet {
public:
  // The set every simulated instrument starts with.
  SimParameterSet();

  std::vector<SimParameter> parameters() const;
  void setParameters(std::vector<SimParameter> parameters);
  std::optional<int32_t> value(uint16_t code) const;
  void setValue(uint16_t code, int32_t value);
  // Codes in the order their values were written.
  std::vector<uint16_t> writtenCodes() const;
  int importsEnded() const;
  // After this many more parameter requests the instrument stops
  // answering them; negative: never.
  void goSilentAfter(int requests);
  // Descriptor replies lose this many bytes from their end, as from a
  // firmware that miscounts its reply room; 0: whole replies.
  void cutDescriptorRepliesBy(int bytes);
  void setWriteRule(uint16_t code, SimWriteRule rule,
                    std::optional<std::pair<int32_t, int32_t>> storeLimits = std::nullopt);
  // false: the end of an import goes unanswered.
  void answerEndImport(bool on);

  // Request bodies of the parameter command; nothing means no reply.
  std::optional<QByteArray> readDescriptors(const QByteArray &body);
  std::optional<QByteArray> readValueText(const QByteArray &body);
  std::optional<QByteArray> readValue(const QByteArray &body);
  std::optional<QByteArray> writeValue(const QByteArray &body);
  std::optional<QByteArray> endImport(const QByteArray &body);

private:
  bool answering();
  SimParameter *find(uint16_t code);

  mutable std::recursive_mutex mutex_;
  std::vector<SimParameter> parameters_;
  std::vector<SimValueText> valueTexts_;
  std::vector<uint16_t> written_;
  int importsEnded_ = 0;
  int answersLeft_ = -1;
  int descriptorCut_ = 0;
  bool answerEndImport_ = true;
};

// One descriptor as its piece's content (without the length header).
QByteArray SIM_EncodeDescriptor(int index, const SimParameter &parameter);
