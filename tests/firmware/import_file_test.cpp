// Files dropped on the window or found at start: what is recognised, what
// becomes the selected firmware, and what the log and the memo say.
#include "firmware/firmware_resource.h"
#include "firmware/firmware_signature.h"
#include "firmware/import_file.h"
#include "firmware/link_hooks.h"
#include "firmware_files.h"
#include "foundation/base64.h"
#include "foundation/checksum.h"
#include "foundation/protection_keys.h"
#include "foundation/resources.h"
#include "foundation/seal.h"
#include "foundation/textfile.h"
#include "link_supervisor_fixture.h"

#include <functional>

namespace {
QStringList sealed(QStringList lines, uint32_t seed = CHK_SEED_DATASET) {
  CHK_Append(lines, seed);
  SEAL_Text(lines, SEAL_DatasetKey());
  return lines;
}

QStringList wrapped(QStringList lines) {
  B64_EncodeText(lines);
  return lines;
}

QStringList lowerCase(QStringList lines) {
  for (QString &line : lines)
    line = line.toLower();
  return lines;
}

const QString startVersion = QStringLiteral("G01.05");
const QString parameterTitle = QStringLiteral("TMV480Z parameter list, 2024-03-15");

struct TImportCase {
  const char *name;
  const char *fileName;
  std::function<QStringList()> content;
  bool onlyNewer;
  bool result;
  const char *versionAfter; // nullptr: the selection stays as it was
};
void PrintTo(const TImportCase &c, std::ostream *out) { *out << c.name; }

class ImportFileTest : public TLinkSupervisorFixture {
protected:
  void SetUp() override {
    TLinkSupervisorFixture::SetUp();
    ASSERT_TRUE(dir.isValid());
    FW_Selection().fwVersion = startVersion;
  }
  QString write(const char *name, const QStringList &lines) {
    const QString path = dir.filePath(QString::fromLatin1(name));
    EXPECT_TRUE(TXT_WriteFile(path, lines, TTextEncoding::Ansi));
    return path;
  }
  QTemporaryDir dir;
};

class ImportFileTable : public ImportFileTest, public ::testing::WithParamInterface<TImportCase> {};

TEST_P(ImportFileTable, RecognisesAndSelects) {
  const TImportCase &c = GetParam();
  const QString path = write(c.fileName, c.content());
  EXPECT_EQ(ImportFile(path, c.onlyNewer, TDS_OPTIONS{}), c.result);

  const TFW_SELECTION &selection = FW_Selection();
  if (c.versionAfter != nullptr) {
    EXPECT_EQ(selection.fwVersion, QString::fromLatin1(c.versionAfter));
    EXPECT_EQ(selection.fwFile, path);
    ASSERT_FALSE(selection.fwLines.isEmpty());
    EXPECT_TRUE(selection.fwLines.first().toUpper().startsWith(QStringLiteral(":020000040000FA")));
    EXPECT_EQ(FW_ReadSignature(selection.fwLines).version, selection.fwVersion);
    EXPECT_EQ(PANEL().updateCaption, "FLASH\r" + selection.fwVersion);
  } else {
    EXPECT_EQ(selection.fwVersion, startVersion);
    EXPECT_TRUE(selection.fwFile.isEmpty());
    EXPECT_TRUE(selection.fwLines.isEmpty());
  }
  const QString verdict = c.result ? QStringLiteral("OK") : QStringLiteral("FAILED");
  // A refused file is preceded by the reason.
  EXPECT_EQ(shell.jobLines.constLast(), "ImportFile \"" + path + "\" " + verdict);
  for (const QString &line : shell.jobLines.mid(0, shell.jobLines.size() - 1)) {
    EXPECT_FALSE(c.result);
    EXPECT_TRUE(line.startsWith(QStringLiteral("refused: "))) << line.toStdString();
  }
  EXPECT_EQ(shell.sounds.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Files, ImportFileTable,
    ::testing::Values(
        TImportCase{"Firmware", "fw.txt", [] { return FW_TestImage("G02.00"); }, false, true, "G02.00"},
        TImportCase{"LowerCaseHex", "fw.hex", [] { return lowerCase(FW_TestImage("G02.00")); }, false, true,
                    "G02.00"},
        TImportCase{"UpperCaseExtension", "FW.TXT", [] { return FW_TestImage("G02.00"); }, false, true,
                    "G02.00"},
        TImportCase{"OlderTakenWhenAsked", "fw.txt", [] { return FW_TestImage("G01.04"); }, false, true,
                    "G01.04"},
        TImportCase{"OnlyNewerSameVersionKept", "fw.txt", [] { return FW_TestImage("G01.05"); }, true, true,
                    nullptr},
        TImportCase{"OnlyNewerOlderKept", "fw.txt", [] { return FW_TestImage("G01.04"); }, true, true,
                    nullptr},
        TImportCase{"OnlyNewerNewerTaken", "fw.txt", [] { return FW_TestImage("G10.00"); }, true, true,
                    "G10.00"},
        TImportCase{"Base64Sealed", "fw.txt", [] { return wrapped(sealed(FW_TestImage("G02.00"))); }, false,
                    true, "G02.00"},
        TImportCase{"SealedOnly", "fw.txt", [] { return sealed(FW_TestImage("G02.00")); }, false, true,
                    "G02.00"},
        TImportCase{"SealedWithWrongChecksum", "fw.txt",
                    [] { return wrapped(sealed(FW_TestImage("G02.00"), CHK_SEED_DATASET ^ 1)); }, false,
                    false, nullptr},
        TImportCase{"SealedOtherText", "notes.txt",
                    [] { return wrapped(sealed({QStringLiteral("just notes")})); }, false, true, nullptr},
        TImportCase{"ParameterListWithoutInstrument", "prm.txt",
                    [] {
                      return QStringList{parameterTitle, QStringLiteral("ID,Value")};
                    },
                    false, true, nullptr},
        TImportCase{"WrongExtension", "fw.bin", [] { return FW_TestImage("G02.00"); }, false, false, nullptr},
        TImportCase{"OtherFirstLine", "fw.txt",
                    [] { return QStringList{QStringLiteral("; firmware")} + FW_TestImage("G02.00"); }, false,
                    false, nullptr},
        TImportCase{
            "OtherAddressRecord", "fw.txt",
            [] { return QStringList{QStringLiteral(":020000040001F9")} + FW_TestImage("G02.00").mid(1); },
            false, false, nullptr},
        TImportCase{"FirmwareWithoutTags", "fw.txt",
                    [] {
                      return QStringList{QStringLiteral(":020000040000FA"),
                                         QStringLiteral(":0400000000010400F7"),
                                         QStringLiteral(":00000001FF")};
                    },
                    false, false, nullptr},
        TImportCase{"Garbage", "fw.txt", [] { return QStringList{QStringLiteral("\x01\x02 garbage")}; },
                    false, false, nullptr},
        TImportCase{"EmptyFile", "fw.txt", [] { return QStringList{}; }, false, false, nullptr}),
    [](const auto &param) { return std::string(param.param.name); });

TEST_F(ImportFileTest, MissingFileFails) {
  const QString path = dir.filePath(QStringLiteral("absent.txt"));
  EXPECT_FALSE(ImportFile(path, false, TDS_OPTIONS{}));
  EXPECT_EQ(shell.jobLines,
            (QStringList{QStringLiteral("refused: no such file"), "ImportFile \"" + path + "\" FAILED"}));
}

QStringList importedLines;
TDS_OPTIONS importedOptions;
bool datasetImportSucceeds = true;

bool recordDatasetImport(const QStringList &lines, const TDS_OPTIONS &options) {
  importedLines = lines;
  importedOptions = options;
  return datasetImportSucceeds;
}

TEST_F(ImportFileTest, ParameterListGoesToTheDatasetImportOnlyWithAnInstrument) {
  FW_SetDatasetImportHook(recordDatasetImport);
  importedLines.clear();
  const QStringList list{parameterTitle, QStringLiteral("ID,Value")};
  const QString path = write("prm.txt", wrapped(sealed(list)));
  TDS_OPTIONS options;
  options.curveData = true;
  EXPECT_TRUE(ImportFile(path, false, options));
  EXPECT_TRUE(importedLines.isEmpty());

  LINK_DeviceMonitor().state = 1;
  EXPECT_TRUE(ImportFile(path, false, options));
  EXPECT_EQ(importedLines, list);
  EXPECT_TRUE(importedOptions.curveData);
  EXPECT_FALSE(importedOptions.sysData);
  // An import that fails makes the file's line say FAILED.
  datasetImportSucceeds = false;
  EXPECT_FALSE(ImportFile(path, false, options));
  datasetImportSucceeds = true;
  FW_SetDatasetImportHook(nullptr);
  EXPECT_TRUE(ImportFile(path, false, options));
}

TEST_F(ImportFileTest, RunningJobImportsNothing) {
  UI_SetBusy(true);
  EXPECT_FALSE(ImportFile(write("fw.txt", FW_TestImage("G02.00")), false, TDS_OPTIONS{}));
  EXPECT_TRUE(UI_AbortFlag());
  EXPECT_TRUE(shell.jobLines.isEmpty());
  EXPECT_TRUE(shell.sounds.empty());
  EXPECT_EQ(FW_Selection().fwVersion, startVersion);
}

TEST_F(ImportFileTest, NewFirmwareWhileInstrumentShownIsComparedOnTheNextTick) {
  FW_InitResources();
  QStringList embedded;
  ASSERT_TRUE(RES_LoadText(QStringLiteral("FIRMWARE"), &embedded));
  ASSERT_TRUE(instrument().loadFirmware(embedded));
  LINK_Initialize(FW_LinkHooks());
  LINK_Supervise();
  ASSERT_TRUE(devicePresent());
  ASSERT_TRUE(PANEL().devVerBold);

  // Lower case sorts above every upper-case version.
  ASSERT_TRUE(ImportFile(write("fw.txt", FW_TestImage("z99.99")), false, TDS_OPTIONS{}));
  EXPECT_FALSE(devicePresent());
  EXPECT_TRUE(PANEL().devPrj.isEmpty());
  EXPECT_FALSE(PANEL().devVerColour.isValid());
  EXPECT_FALSE(PANEL().devVerBold);
  EXPECT_EQ(PANEL().updateCaption, QStringLiteral("FLASH\rz99.99"));

  LINK_Supervise();
  EXPECT_TRUE(devicePresent());
  EXPECT_EQ(PANEL().updateCaption, QStringLiteral("UPGRADE\rz99.99"));
  EXPECT_EQ(PANEL().updateColour, QColor(0, 255, 0));
  EXPECT_EQ(PANEL().devVerColour, QColor(0, 255, 255));
  EXPECT_FALSE(PANEL().devPrj.isEmpty());
}
} // namespace
