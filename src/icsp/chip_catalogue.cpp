#include "icsp/chip_catalogue.h"

#include <QStringList>

namespace {

constexpr QChar descriptorSeparator(0x00A6); // broken bar

QString joinDescriptors(const QStringList &descriptors) { return descriptors.join(descriptorSeparator); }

// The 44-pin package of the PIC24HJ128GP504, as its data sheet lists it.
const char *const pinTable44 = "PIN  ,SYSTEM  ,PROG  ,RPxx ,RXxx ,Anxx ,CNxx ,I2C   ,JTAG ,COMP  ,MISC \r"
                               "001  ,        ,      ,RP9  ,RB9  ,     ,CN21 ,SDA1  ,     ,      ,PMD3 \r"
                               "002  ,        ,      ,RP22 ,RC6  ,     ,CN18 ,      ,     ,      ,PMA1 \r"
                               "003  ,        ,      ,RP23 ,RC7  ,     ,CN17 ,      ,     ,      ,PMA0 \r"
                               "004  ,        ,      ,RP24 ,RC8  ,     ,CN20 ,      ,     ,      ,PMA5 \r"
                               "005  ,        ,      ,RP25 ,RC9  ,     ,CN19 ,      ,     ,      ,PMA6 \r"
                               "006  ,VSS     ,      ,     ,     ,     ,     ,      ,     ,      ,     \r"
                               "007  ,VCAP    ,      ,     ,     ,     ,     ,      ,     ,      ,     \r"
                               "008  ,        ,PGED2 ,RP10 ,RB10 ,     ,CN16 ,      ,     ,      ,PMD2 \r"
                               "009  ,        ,PGEC2 ,RP11 ,RB11 ,     ,CN15 ,      ,     ,      ,PMD1 \r"
                               "010  ,        ,      ,RP12 ,RB12 ,AN12 ,CN14 ,      ,     ,      ,PMD0 \r"
                               "011  ,        ,      ,RP13 ,RB13 ,AN11 ,CN13 ,      ,     ,      ,PMRD \r"
                               "012  ,        ,      ,     ,RA10 ,     ,     ,      ,TMS  ,      ,PMA10\r"
                               "013  ,        ,      ,     ,RA7  ,     ,     ,      ,TCK  ,      ,PMA7 \r"
                               "014  ,        ,RTCC  ,RP14 ,RB14 ,AN10 ,CN12 ,      ,     ,      ,PMWR \r"
                               "015  ,        ,      ,RP15 ,RB15 ,AN9  ,CN11 ,      ,     ,      ,PMCS1\r"
                               "016  ,AVSS    ,      ,     ,     ,     ,     ,      ,     ,      ,     \r"
                               "017  ,AVDD    ,      ,     ,     ,     ,     ,      ,     ,      ,     \r"
                               "018  ,/MCLR   ,      ,     ,     ,     ,     ,      ,     ,      ,     \r"
                               "019  ,        ,      ,     ,RA0  ,AN0  ,CN2  ,      ,     ,VREF+ ,     \r"
                               "020  ,        ,      ,     ,RA1  ,AN1  ,CN3  ,      ,     ,VREF- ,     \r"
                               "021  ,        ,PGED1 ,RP0  ,RB0  ,AN2  ,CN4  ,      ,     ,C2IN- ,     \r"
                               "022  ,        ,PGEC1 ,RP1  ,RB1  ,AN3  ,CN5  ,      ,     ,C2IN+ ,     \r"
                               "023  ,        ,      ,RP2  ,RB2  ,AN4  ,CN6  ,      ,     ,C1IN- ,     \r"
                               "024  ,        ,      ,RP3  ,RB3  ,AN5  ,CN7  ,      ,     ,C1IN+ ,     \r"
                               "025  ,        ,      ,RP16 ,RC0  ,AN6  ,CN8  ,      ,     ,      ,     \r"
                               "026  ,        ,      ,RP17 ,RC1  ,AN7  ,CN9  ,      ,     ,      ,     \r"
                               "027  ,        ,      ,RP18 ,RC2  ,AN8  ,CN10 ,      ,     ,CVREF ,PMA2 \r"
                               "028  ,VDD     ,      ,     ,     ,     ,     ,      ,     ,      ,     \r"
                               "029  ,VSS     ,      ,     ,     ,     ,     ,      ,     ,      ,     \r"
                               "030  ,        ,      ,     ,RA2  ,     ,CN30 ,      ,OSC1 ,      ,     \r"
                               "031  ,        ,      ,     ,RA3  ,     ,CN29 ,      ,OSC2 ,      ,     \r"
                               "032  ,        ,      ,     ,RA8  ,     ,     ,      ,TDO  ,      ,PMA8 \r"
                               "033  ,        ,      ,RP4  ,RB4  ,     ,CN1  ,      ,SOSCI,      ,     \r"
                               "034  ,        ,T1CK  ,     ,RA4  ,     ,CN0  ,      ,SOSCO,      ,     \r"
                               "035  ,        ,      ,     ,RA9  ,     ,     ,      ,TDI  ,      ,PMA9 \r"
                               "036  ,        ,      ,RP19 ,RC3  ,     ,CN28 ,      ,     ,      ,PMBE \r"
                               "037  ,        ,      ,RP20 ,RC4  ,     ,CN25 ,      ,     ,      ,PMA4 \r"
                               "038  ,        ,      ,RP21 ,RC5  ,     ,CN26 ,      ,     ,      ,PMA3 \r"
                               "039  ,VSS     ,      ,     ,     ,     ,     ,      ,     ,      ,     \r"
                               "040  ,VDD     ,      ,     ,     ,     ,     ,      ,     ,      ,     \r"
                               "041  ,        ,PGED3 ,RP5  ,RB5  ,     ,CN27 ,ASDA1 ,     ,      ,PMD7 \r"
                               "042  ,        ,PGEC3 ,RP6  ,RB6  ,     ,CN24 ,ASCL1 ,     ,      ,PMD6 \r"
                               "043  ,        ,INT0  ,RP7  ,RB7  ,     ,CN23 ,      ,     ,      ,PMD5 \r"
                               "044  ,        ,      ,RP8  ,RB8  ,     ,CN22 ,SCL1  ,     ,      ,PMD4 ";

TCHIP_DATA hj128gp504() {
  TCHIP_DATA chip;
  chip.name = QStringLiteral("PIC24HJ128GP504");
  chip.index = 1;
  chip.execName = QStringLiteral("RIPE_01B_000033");
  chip.devID = 0x067F;
  chip.pinCount = 44;
  chip.rows = 688;
  chip.rowInst = 64;
  chip.pagRows = 8;
  chip.pages = 68;
  chip.instPerRow = 64;
  chip.bootRowFirst = 16;
  chip.bootRowLast = 31;
  chip.execRows = 16;
  chip.execAddr = 0x800000;
  chip.devIdAddr = 0xFF0000;
  chip.confAddr = 0xF80000;
  chip.confRegs = 12;
  chip.confLayout = joinDescriptors({
      QStringLiteral("0F,CF,00,FBS,2:RBS,-1,-1,3:BSS,1:BWRP"),
      QStringLiteral("CF,CF,00,FSS,2:RSS,-1,-1,3:SSS,1:SWRP"),
      QStringLiteral("07,07,00,FGS,-1,-1,-1,-1,-1,2:GSS,1:GWRP"),
      QStringLiteral("87,87,00,FOSCSEL,1:IESO,-1,-1,-2,3:FNOSC"),
      QStringLiteral("EF,E7,00,FOSC,2:FCKSM,1:IOL1WAY,-1,-1,1:OSCIOFNC,2:POSCMD"),
      QStringLiteral("DF,DF,00,FWDT,1:FWDTEN,1:WINDIS,-1,1:WDTPRE,4:WDTPOST"),
      QStringLiteral("F7,17,D0,FPOR,-3,1:ALTI2C,-1,2:FPWRT"),
      QStringLiteral("E3,23,C0,FICD,-2,1:JTAGEN,-1,-1,-1,2:ICS"),
      QStringLiteral("FF,FF,00,FUID0,8:FUID0"),
      QStringLiteral("FF,FF,00,FUID1,8:FUID1"),
      QStringLiteral("FF,FF,00,FUID2,8:FUID2"),
      QStringLiteral("FF,FF,00,FUID3,8:FUID3"),
  });
  chip.ioaLayout = QString::fromLatin1(pinTable44);
  chip.ppsIn = QStringLiteral("INT1,INT2,T2CK,T3CK,T4CK,T5CK,IC1,IC2,IC7,IC8,OCFA,U1RX,U1CTS,"
                              "U2RX,U2CTS,SDI1,SCK1,SS1,SDI2,SCK2,SS2,C1RX");
  chip.ppsOut = QStringLiteral("0:NULL,1:C1OUT,2:C2OUT,3:U1TX,4:#U1RTS,5:U2TX,6:#U2RTS,7:SDO1,"
                               "8:SCK1,9:#SS1,10:SDO2,11:SCK2,12:#SS2,16:C1TX,18:OC1,19:OC2,"
                               "20:OC3,21:OC4");
  return chip;
}

TCHIP_DATA ep512gp806() {
  TCHIP_DATA chip;
  chip.name = QStringLiteral("PIC24EP512GP806");
  chip.index = 2;
  chip.execName = QStringLiteral("RIPE_10_000031");
  chip.devID = 0x183D;
  chip.pinCount = 64;
  chip.rows = 1368;
  chip.rowInst = 128;
  chip.pagRows = 8;
  chip.pages = 171;
  chip.instPerRow = 128;
  chip.bootRowFirst = 8;
  chip.bootRowLast = 15;
  chip.execRows = 16;
  chip.execAddr = 0x800000;
  chip.devIdAddr = 0xFF0000;
  chip.confAddr = 0xF80004;
  chip.confRegs = 8;
  chip.confLayout = joinDescriptors({
      QStringLiteral("03,33,00,FGS,-1,-1,2:GSSK,-1,-1,1:GSS,1:GWRP"),
      QStringLiteral("87,87,00,FOSCSEL,1:IESO,-1,-1,-2,3:FNOSC"),
      QStringLiteral("E7,E7,00,FOSC,2:FCKSM,1:IOL1WAY,-1,-1,1:OSCIOFNC,2:POSCMD"),
      QStringLiteral("FF,FF,00,FWDT,1:FWDTEN,1:WINDIS,1:PLLKEN,1:WDTPRE,4:WDTPOST"),
      QStringLiteral("3F,3F,00,FPOR,-1,-1,1:ALTI2C2,1:ALTI2C1,1:BOREN,3:FPWRT"),
      QStringLiteral("D7,27,D0,FICD,-2,1:JTAGEN,-1,-1,1:RSTPRI,2:ICS"),
      QStringLiteral("03,33,00,FAS,-1,-1,2:APLK,-1,-1,1:APL,1:AWRP"),
      QStringLiteral("FF,FF,00,FUID0,8:FUID0"),
  });
  return chip;
}

} // namespace

const std::array<TCHIP_DATA, PIC_CatalogueSize> &PIC_ChipCatalogue() {
  static const std::array<TCHIP_DATA, PIC_CatalogueSize> catalogue = [] {
    std::array<TCHIP_DATA, PIC_CatalogueSize> entries{};
    entries[0].name = QStringLiteral("NONE");
    entries[1] = hj128gp504();
    entries[2] = ep512gp806();
    return entries;
  }();
  return catalogue;
}

const TCHIP_DATA &PIC_CatalogueEntry(int index) {
  const bool known = index > 0 && index < PIC_CatalogueSize;
  return PIC_ChipCatalogue()[known ? static_cast<size_t>(index) : 0];
}

void PIC_MatchChip(TCHIP_DATA &curChip, uint16_t deviceId, const TCHIP_DATA &chip) {
  if (curChip.devID == 0 && chip.devID == deviceId)
    curChip = chip;
}
