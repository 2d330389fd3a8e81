#include "pic24/pic24_part.h"

Pic24Part PIC24_EP512GP806() {
  Pic24Part p;
  p.name = "PIC24EP512GP806";
  p.family = Pic24Family::E;
  p.devId = 0x183D;
  p.revision = 0x3004;
  p.flashInstr = 1368 * 128;
  p.rowInstr = 128;
  p.pageRows = 8;
  p.execInstr = 16 * 128;
  p.appIdAddr = 0x800FF0;
  p.appId = 0xDD;
  p.execVersion = 0x31;
  p.configAddr = 0xF80004;
  p.configRegs = 8;
  p.tblpag = 0x54;
  p.nvmcon = 0x728;
  p.nvmadr = 0x72A;
  p.nvmadru = 0x72C;
  p.nvmkey = 0x72E;
  p.visi = 0xF88;
  p.keyRequired = true;
  p.latchPage = 0xFA;
  p.tableReadCycles = 5;
  // Worst cases from Microchip's PIC24EP data sheet (row write, page erase,
  // word write cycle) and its flash programming document (chip erase).
  p.nvmTimes = {.bulkErase = 400000, .pageErase = 26500, .rowProgram = 1740, .wordProgram = 56};
  return p;
}

Pic24Part PIC24_HJ128GP504() {
  Pic24Part p;
  p.name = "PIC24HJ128GP504";
  p.family = Pic24Family::H;
  p.devId = 0x067F;
  p.revision = 0x3005;
  p.flashInstr = 688 * 64;
  p.rowInstr = 64;
  p.pageRows = 8;
  p.execInstr = 16 * 64;
  p.appIdAddr = 0x8007F0;
  p.appId = 0xCB;
  p.execVersion = 0x26;
  p.configAddr = 0xF80000;
  p.configRegs = 12;
  p.tblpag = 0x32;
  p.nvmcon = 0x760;
  p.nvmkey = 0x766;
  p.visi = 0x784;
  p.keyRequired = false;
  p.tableReadCycles = 2;
  return p;
}
