#pragma once
// The dataset jobs against the simulated instrument behind the in-process
// adapter, with the instrument reported present and a shell that records
// memo, sounds and progress and presses OK at once.
#include "core/core_start.h"
#include "dataset/dataset_import.h"
#include "device/device_link_fixture.h"
#include "device/link_supervisor.h"
#include "device/parameter_format.h"
#include "firmware/import_file.h"
#include "foundation/job.h"
#include "foundation/shell.h"
#include "foundation/textfile.h"

#include <QDir>
#include <ostream>
#include <vector>

// Texts in failure messages as text.
inline void PrintTo(const QString &text, std::ostream *out) { *out << '"' << text.toStdString() << '"'; }

class TRecordingShell : public TShell {
public:
  void jobLine(const QString &text) override { memo.append(text); }
  void busyChanged(TBusyPhase phase) override {
    phases.push_back(phase);
    if (phase == TBusyPhase::Finishing)
      UI_SetAbortFlag();
  }
  void progressChanged(int maximum, int position) override {
    progressMaximum = maximum;
    progressLast = position;
  }
  void playSound(int index) override { sounds.push_back(index); }
  void rememberFile(const QString &path) override { remembered = path; }

  QStringList memo;
  std::vector<TBusyPhase> phases;
  std::vector<int> sounds;
  int progressMaximum = -1;
  int progressLast = -1;
  QString remembered;
};

class TDatasetFixture : public TDeviceLinkFixture {
protected:
  void SetUp() override {
    TDeviceLinkFixture::SetUp();
    ASSERT_TRUE(out.isValid());
    JOB_ResetForTests();
    LINK_ResetForTests();
    PRM_ClearTextCache();
    SHELL_Install(&shell);
    CORE_ConnectDataset();
    // Backups of an import go where the test can see them.
    ASSERT_TRUE(backups.isValid());
    setImportMode({});
    LINK_DeviceMonitor().state = LINK_Present;
  }
  void TearDown() override {
    DS_ResetForTests();
    FW_SetDatasetImportHook(nullptr);
    SHELL_Install(nullptr);
    LINK_ResetForTests();
    PRM_ClearTextCache();
    JOB_ResetForTests();
    TDeviceLinkFixture::TearDown();
  }
  SimParameterSet &set() { return instrument().parameters(); }
  void setImportMode(TDS_IMPORT_MODE mode) {
    mode.backupFolder = backups.path();
    DS_SetImportMode(mode);
  }
  QStringList backupFiles() const { return QDir(backups.path()).entryList(QDir::Files, QDir::Name); }
  QStringList outFiles() const { return QDir(out.path()).entryList(QDir::Files, QDir::Name); }
  QStringList readLines(const QString &path) const {
    QStringList lines;
    EXPECT_TRUE(TXT_ReadFile(path, lines)) << qPrintable(path);
    return lines;
  }

  QTemporaryDir out;
  QTemporaryDir backups;
  TRecordingShell shell;
};
