#include "pic24/pic24_executive.h"

namespace {
constexpr uint16_t PASS = 0x1, FAIL = 0x2, NACK = 0x3;
constexpr uint16_t READP = 0x2, QVER = 0xB, ERASEB = 0x7, PROGC = 0x4, PROGP = 0x5, CRCP = 0xC;

std::vector<uint16_t> answer(uint16_t status, uint16_t opcode, uint16_t code = 0) {
  return {uint16_t(status << 12 | opcode << 8 | code), 0x0002};
}

// CRC-16 CCITT: polynomial 0x1021, start 0xFFFF, most significant bit first.
void crcByte(uint16_t &crc, uint8_t byte) {
  crc ^= uint16_t(byte << 8);
  for (int bit = 0; bit < 8; ++bit)
    crc = (crc & 0x8000) ? uint16_t(crc << 1 ^ 0x1021) : uint16_t(crc << 1);
}

void crcWord(uint16_t &crc, uint16_t word) {
  crcByte(crc, uint8_t(word));
  crcByte(crc, uint8_t(word >> 8));
}
} // namespace

Pic24Executive::Pic24Executive(const Pic24Part &p, Pic24ProgramSpace &m, Pic24Nvm &n, const Pic24Faults &f)
    : part(p), memory(m), nvm(n), faults(f) {}

bool Pic24Executive::installed() const { return (memory.read(part.appIdAddr) & 0xFFFF) == part.appId; }

void Pic24Executive::install() {
  memory.poke(part.appIdAddr, part.appId);
  if (part.family == Pic24Family::E)
    memory.poke(part.appIdAddr + 2, part.execVersion);
}

std::vector<uint16_t> Pic24Executive::process(const std::vector<uint16_t> &packet) {
  const uint16_t opcode = packet[0] >> 12;
  const size_t length = packet[0] & 0xFFF;
  const uint32_t addr = packet.size() >= 3 ? uint32_t(packet[1] & 0xFF) << 16 | packet[2] : 0;
  const size_t rowWords = 3 + part.rowInstr * 3 / 2;
  if (opcode == QVER && length == 1)
    return answer(PASS, QVER, faults.executiveVersion != 0 ? faults.executiveVersion : part.execVersion);
  if (opcode == ERASEB && length == 1)
    return answer(nvm.bulkErase() ? PASS : FAIL, ERASEB);
  if (opcode == PROGC && length == 4) {
    const auto value = uint8_t(packet[3]);
    const bool ok = nvm.programConfig(addr, value) && memory.read(addr) == value;
    return answer(ok ? PASS : FAIL, PROGC);
  }
  if (opcode == CRCP && length == 5 && packet.size() == 5)
    return checksum(addr, uint32_t(packet[3] & 0xFF) << 16 | packet[4]);
  if (opcode == READP && length == 4 && packet.size() == 4 && packet[1] > 0)
    return read(uint32_t(packet[2] & 0xFF) << 16 | packet[3], packet[1]);
  if (opcode == PROGP && length == rowWords && addr % (part.rowInstr * 2) == 0) {
    std::vector<uint32_t> words;
    for (size_t i = 3; i + 2 < packet.size(); i += 3) {
      words.push_back(packet[i] | uint32_t(packet[i + 1] & 0xFF) << 16);
      words.push_back(packet[i + 2] | uint32_t(packet[i + 1] >> 8) << 16);
    }
    bool ok = nvm.programWords(addr, words);
    for (size_t i = 0; ok && i < words.size(); ++i)
      ok = memory.read(addr + uint32_t(2 * i)) == words[i];
    return answer(ok ? PASS : FAIL, PROGP);
  }
  return answer(NACK, opcode);
}

// Pairs of instructions packed into three words, as PROGP takes them; an
// odd last one as its low word and its upper byte.
std::vector<uint16_t> Pic24Executive::read(uint32_t addr, uint16_t count) const {
  std::vector<uint16_t> reply{uint16_t(PASS << 12 | READP << 8), 0};
  uint32_t i = 0;
  for (; i + 1 < count; i += 2) {
    const uint32_t first = memory.read(addr + 2 * i);
    const uint32_t second = memory.read(addr + 2 * i + 2);
    reply.push_back(uint16_t(first));
    reply.push_back(uint16_t((second >> 16 & 0xFF) << 8 | (first >> 16 & 0xFF)));
    reply.push_back(uint16_t(second));
  }
  if (i < count) {
    const uint32_t last = memory.read(addr + 2 * i);
    reply.push_back(uint16_t(last));
    reply.push_back(uint16_t(last >> 16 & 0xFF));
  }
  reply[1] = uint16_t(reply.size());
  return reply;
}

// Over the words READP would send for the range, each least significant
// byte first. A range leaving implemented memory is an error.
std::vector<uint16_t> Pic24Executive::checksum(uint32_t addr, uint32_t count) const {
  const uint32_t last = addr + 2 * count - 2;
  const auto inside = [this](uint32_t a) { return memory.isFlash(a) || memory.isExec(a); };
  if (count == 0 || !inside(addr) || !inside(last) || memory.isFlash(addr) != memory.isFlash(last))
    return answer(FAIL, CRCP, 0x2);
  uint16_t crc = 0xFFFF;
  uint32_t i = 0;
  for (; i + 1 < count; i += 2) {
    const uint32_t first = memory.read(addr + 2 * i);
    const uint32_t second = memory.read(addr + 2 * i + 2);
    crcWord(crc, uint16_t(first));
    crcWord(crc, uint16_t((second >> 16 & 0xFF) << 8 | (first >> 16 & 0xFF)));
    crcWord(crc, uint16_t(second));
  }
  if (i < count) {
    const uint32_t odd = memory.read(addr + 2 * i);
    crcWord(crc, uint16_t(odd));
    crcWord(crc, uint16_t(odd >> 16 & 0xFF));
  }
  return {uint16_t(PASS << 12 | CRCP << 8), 0x0003, crc};
}
