// The window in the system's language and in the one the user picks: menu
// captions, the Language menu's entries and check marks, and dialogs whose
// caption and buttons follow the selected dictionary.
#include "app/app_settings.h"
#include "app/dialogs.h"
#include "app/log_viewer.h"
#include "app/plain_sentence.h"
#include "app/window_texts.h"
#include "app/wrap_button.h"
#include "device/panel_state.h"
#include "dictionary/dict_source.h"
#include "dictionary/dictionary.h"
#include "foundation/checksum.h"
#include "foundation/facts.h"
#include "foundation/protection_keys.h"
#include "foundation/textfile.h"
#include "window_fixture.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

static void PrintTo(const QString &text, std::ostream *os) { *os << '"' << qPrintable(text) << '"'; }

namespace {

struct TSeenDialog {
  QString title;
  QStringList buttons;
  QPoint position;
  QSize size;
};

// Opens a dialog through open(); once it shows, records it and closes it
// with its first button.
TSeenDialog seeDialog(const std::function<void()> &open) {
  TSeenDialog seen;
  QTimer::singleShot(0, [&seen] {
    auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    seen.title = box->windowTitle();
    for (QAbstractButton *button : box->buttons())
      seen.buttons.append(button->text());
    seen.position = box->frameGeometry().topLeft();
    seen.size = box->frameGeometry().size();
    box->buttons().constFirst()->click();
  });
  open();
  return seen;
}

class LanguageWindow : public WindowTest {
protected:
  void SetUp() override {
    savedLocale = qgetenv("LC_ALL");
    DICT_ResetForTests();
    WindowTest::SetUp();
  }
  void TearDown() override {
    WindowTest::TearDown();
    DICT_ResetForTests();
    SYS_ResetForTests();
    qputenv("LC_ALL", savedLocale);
  }
  // The tool started under a locale, from a folder of its own.
  void startUnder(const char *locale) {
    qputenv("LC_ALL", locale);
    SYS_ResetForTests();
    SYS_Startup(dir.filePath(QStringLiteral("Korvanite")));
    form->LANG_Initialize(DICT_Folder());
  }
  QStringList menuTitles() const {
    QStringList titles;
    for (const QAction *menu : form->menuBar()->actions())
      titles.append(menu->text());
    return titles;
  }
  QString caption(const char *name) const {
    if (auto *menu = form->findChild<QMenu *>(QLatin1String(name)))
      return menu->title();
    return child<QAction>(name)->text();
  }
  QStringList languageEntries(QStringList *checked = nullptr) const {
    QStringList entries;
    for (const QAction *action : child<QMenu>("MM_Language")->actions()) {
      if (!QRegularExpression(QStringLiteral("^MM_Language\\d\\d$")).match(action->objectName()).hasMatch())
        continue;
      entries.append(action->text());
      if (checked != nullptr && action->isChecked())
        checked->append(action->text());
    }
    return entries;
  }
  void writeDictionary(const QString &name, QStringList lines) const {
    CHK_Append(lines, CHK_SEED_DICTIONARY);
    const QString path = dir.filePath(QStringLiteral("Dict/") + name);
    QDir().mkpath(QFileInfo(path).absolutePath());
    ASSERT_TRUE(TXT_WriteFile(path, lines, TTextEncoding::Utf16LE));
  }

  QByteArray savedLocale;
  QTemporaryDir dir;
};

TEST_F(LanguageWindow, MenusFollowTheSystemLocale) {
  struct TCase {
    const char *locale;
    QStringList titles;
    const char *checked;
  };
  const TCase cases[] = {
      {"de_DE.UTF-8", {"Datei", "Sprache", "Datensatz", "Firmware", "Hilfe"}, "Deutsch"},
      {"de_AT.UTF-8", {"Datei", "Sprache", "Datensatz", "Firmware", "Hilfe"}, "Deutsch"}, // 0x0C07
      {"en_US.UTF-8", {"File", "Language", "Dataset", "Firmware", "Help"}, "English"},
      {"en_GB.UTF-8", {"File", "Language", "Dataset", "Firmware", "Help"}, "English"},
      {"fr_FR.UTF-8",
       {"Datei", "Sprache", "Datensatz", "Firmware", "Hilfe"},
       "Deutsch"}, // none listed: the first
  };
  for (const TCase &c : cases) {
    startUnder(c.locale);
    QStringList checked;
    EXPECT_EQ(menuTitles(), c.titles) << c.locale;
    EXPECT_EQ(languageEntries(&checked), (QStringList{"Deutsch", "English"})) << c.locale;
    EXPECT_EQ(checked, QStringList{c.checked}) << c.locale;
  }
}

TEST_F(LanguageWindow, ChoosingAnotherLanguageRecaptionsEveryEntry) {
  startUnder("de_DE.UTF-8");
  const std::pair<const char *, const char *> german[] = {
      {"MM_FileQuit", "Beenden"},
      {"MM_LanguageText", "TEXT anzeigen"},
      {"MM_LanguageAbout", "Über die Sprachdatei"},
      {"MM_HelpAbout", "Info..."},
      {"MM_HelpZapTempFile", "Protokolldatei löschen"},
      {"MM_DatasetImportSENSOR", "Sensor-Stützkurve importieren"}};
  for (const auto &[name, text] : german)
    EXPECT_EQ(caption(name), QString::fromUtf8(text)) << name;

  child<QAction>("MM_Language01")->trigger();
  const std::pair<const char *, const char *> english[] = {
      {"MM_File", "File"},
      {"MM_FileQuit", "Quit"},
      {"MM_Language", "Language"},
      {"MM_LanguageText", "Display Text"},
      {"MM_LanguageID", "Display IDs"},
      {"MM_LanguageStar", "Display TAGs"},
      {"MM_LanguageAbout", "About language"},
      {"MM_Help", "Help"},
      {"MM_HelpAbout", "About..."},
      {"MM_HelpOpenLogFile", "Show log file"},
      {"MM_HelpOpenTempFolder", "Show TEMP folder"},
      {"MM_HelpZapTempFile", "Delete log file"},
      {"MM_Dataset", "Dataset"},
      {"MM_DatasetExport", "Export all settings"},
      {"MM_DatasetImportSENSOR", "Import sensor curve"},
      {"MM_DatasetImportSETUP", "Import device settings"},
  };
  for (const auto &[name, text] : english)
    EXPECT_EQ(caption(name), QLatin1String(text)) << name;
  QStringList checked;
  languageEntries(&checked);
  EXPECT_EQ(checked, QStringList{"English"});
  EXPECT_TRUE(child<QAction>("MM_LanguageText")->isChecked()) << "the text mode keeps its check mark";
}

TEST_F(LanguageWindow, DictionaryFileBesideTheToolReplacesTheBuiltInOne) {
  writeDictionary("Dict_English.txt", {"Dictionary \"English\" V2", "[English]", "[ENU,0x0409]",
                                       "[DICTIONARY]", "00000100 Files"});
  writeDictionary("lang/Dict_Englisch.txt", {"Dictionary", "[Englisch]", "[XEN]", "[DICTIONARY]"});
  startUnder("en_US.UTF-8");
  EXPECT_EQ(languageEntries(), (QStringList{"English", "Englisch", "Deutsch"}));
  EXPECT_EQ(caption("MM_File"), "Files");
  EXPECT_EQ(caption("MM_Help"), "Help") << "entries the file lacks keep their captions";

  // The file lacks the caption's entry: the dialog's own default stands.
  const TSeenDialog about = seeDialog([this] { child<QAction>("MM_LanguageAbout")->trigger(); });
  EXPECT_EQ(about.title, "Informationen");
}

TEST_F(LanguageWindow, DialogCaptionAndButtonsFollowTheDictionary) {
  const auto info = [this] { return seeDialog([this] { form->infoBox(QStringLiteral("build 12")); }); };
  const auto confirm = [this] {
    return seeDialog([this] {
      DLG_Message(form.get(), QStringLiteral("Sure?"), TDLG_KIND::Confirmation,
                  QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    });
  };
  TSeenDialog seen = info(); // no dictionary loaded
  EXPECT_EQ(seen.title, "Informationen");
  EXPECT_EQ(seen.buttons, QStringList{"OK"});

  startUnder("en_US.UTF-8");
  seen = info();
  EXPECT_EQ(seen.title, "Information");
  EXPECT_EQ(seen.buttons, QStringList{"OK"});

  child<QAction>("MM_Language00")->trigger();
  seen = confirm();
  EXPECT_EQ(seen.title, QString::fromUtf8("Bestätigen"));
  EXPECT_EQ(seen.buttons, (QStringList{"&Ja", "&Nein"}));
  seen = seeDialog([this] { form->errorBox(QStringLiteral("no")); });
  EXPECT_EQ(seen.title, "Fehler");

  // The translator's ID mode, reached through the hidden entries.
  child<QAction>("MM_LanguageID")->trigger();
  EXPECT_TRUE(child<QAction>("MM_LanguageID")->isChecked());
  EXPECT_EQ(caption("MM_File"), "[00000100]Datei");
  seen = info();
  EXPECT_EQ(seen.title, "[00030015]Informationen");
  EXPECT_EQ(seen.buttons, QStringList{"[00030010]OK"});
}

TEST_F(LanguageWindow, TranslatorSettingShowsTheDisplayModes) {
  for (bool translator : {false, true}) {
    TAppSettings settings;
    settings.translator = translator;
    form->applySettings(settings);
    for (const char *name : {"MM_LanguageText", "MM_LanguageID", "MM_LanguageStar"}) {
      EXPECT_EQ(child<QAction>(name)->isVisible(), translator) << name;
      EXPECT_TRUE(child<QMenu>("MM_Language")->actions().contains(child<QAction>(name))) << name;
    }
  }
}

TEST_F(LanguageWindow, DialogsOpenCentredOnTheWindowEvenOffScreen) {
  startUnder("en_US.UTF-8");
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  for (QPoint corner : {QPoint(40, 60), QPoint(screen.right() - 60, screen.bottom() - 40)}) {
    form->move(corner);
    const QRect main = form->frameGeometry();
    const TSeenDialog seen = seeDialog([this] { form->infoBox(QStringLiteral("centred")); });
    EXPECT_EQ(seen.position, QPoint(main.left() + (main.width() - seen.size.width()) / 2,
                                    main.top() + (main.height() - seen.size.height()) / 2));
  }
}

TEST_F(LanguageWindow, FrontDialogIsAdjustedToTheToolsConventions) {
  startUnder("de_DE.UTF-8");
  form->move(30, 40);
  QInputDialog input(form.get());
  input.setTextEchoMode(QLineEdit::Password);
  input.setTextValue(QStringLiteral("secret"));
  bool adjusted = false;
  QTimer::singleShot(0, [&] {
    form->adjustFrontDialog();
    auto *edit = input.findChild<QLineEdit *>();
    auto *buttons = input.findChild<QDialogButtonBox *>();
    EXPECT_EQ(edit->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(edit->cursorPosition(), 6);
    EXPECT_FALSE(edit->hasSelectedText());
    EXPECT_EQ(buttons->button(QDialogButtonBox::Ok)->text(), "OK");
    EXPECT_EQ(buttons->button(QDialogButtonBox::Cancel)->text(), "Abbrechen");
    const QRect main = form->frameGeometry();
    const QRect box = input.frameGeometry();
    EXPECT_EQ(box.topLeft(), QPoint(main.left() + (main.width() - box.width()) / 2,
                                    main.top() + (main.height() - box.height()) / 2));
    adjusted = true;
    input.reject();
  });
  input.exec();
  EXPECT_TRUE(adjusted);
}

TEST_F(LanguageWindow, SelectFileOffersOneTypeAndFallsBackToTheWorkFolder) {
  startUnder("en_US.UTF-8");
  QFile file(dir.filePath(QStringLiteral("TMV480Z_PRM_1.txt")));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  QTimer::singleShot(0, [this] {
    auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), "Select file");
    EXPECT_EQ(dialog->labelText(QFileDialog::FileName), "File");
    EXPECT_EQ(dialog->nameFilters(), QStringList{"TMV480Z param files (TMV480Z_PRM_*.txt)"});
    EXPECT_EQ(QDir(dialog->directory()).canonicalPath(), QDir(dir.path()).canonicalPath());
    dialog->selectFile(QStringLiteral("TMV480Z_PRM_1.txt"));
    static_cast<QDialog *>(dialog)->accept();
  });
  QString chosen;
  ASSERT_TRUE(form->selectFile(dir.filePath(QStringLiteral("missing")), QStringLiteral("TMV480Z param files"),
                               QStringLiteral("TMV480Z_PRM_*.txt"), chosen));
  EXPECT_EQ(QFileInfo(chosen).canonicalFilePath(), QFileInfo(file).canonicalFilePath());
}

TEST(AboutBox, ProductVersionAndYears) {
  const QStringList lines = DLG_AboutText().split(u'\r');
  ASSERT_GE(lines.size(), 5);
  EXPECT_EQ(lines[0], "Quorvadent Flash Tool");
  // "Version V01.05 (test image), 2026-12-17": no brackets of the log's form.
  static const QRegularExpression version(QStringLiteral("^Version [^<>]*$"));
  EXPECT_TRUE(version.match(lines[1]).hasMatch()) << qPrintable(lines[1]);
  EXPECT_EQ(lines[2], "");
  EXPECT_TRUE(lines[3].contains(QStringLiteral("2020-%1").arg(QDate::currentDate().year())));
}

// The window's own words come from the dictionary: English as their
// default, German from the German one. The job's protocol lines stay as
// they are.
TEST_F(LanguageWindow, TheWindowsOwnWordsFollowTheChosenLanguage) {
  struct TCase {
    const char *locale;
    const char *abort, *ok, *stopping, *update, *noDevice, *stage, *left, *close, *maker;
  };
  const TCase cases[] = {
      {"en_US.UTF-8", "ABORT", "OK", "STOPPING\u2026", "UPGRADE\nG01.05", "no device", "rows",
       "3 min 05 s left", "Close", "Korvanite service tools"},
      {"de_DE.UTF-8", "ABBRECHEN", "OK", "H\u00C4LT AN\u2026", "AKTUALISIEREN\nG01.05", "kein Ger\u00E4t",
       "Zeilen", "noch 3 min 05 s", "Schlie\u00DFen", "Korvanite Servicewerkzeuge"},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.locale);
    startUnder(c.locale);
    PANEL().updateCaption = QStringLiteral("UPGRADE\rG01.05");
    PANEL().deviceLabel = QStringLiteral("no device");
    form->panelChanged();
    EXPECT_EQ(child<TWrapButton>("BTN_PicUpdate")->caption(), QString::fromUtf8(c.update));
    EXPECT_EQ(child<QLabel>("LB_Device")->text(), QString::fromUtf8(c.noDevice));

    form->busyChanged(TShell::TBusyPhase::Started);
    EXPECT_EQ(child<QPushButton>("BTN_Abort")->text(), QString::fromUtf8(c.abort));
    form->stopRequested();
    EXPECT_EQ(child<QPushButton>("BTN_Abort")->text(), QString::fromUtf8(c.stopping));
    form->busyChanged(TShell::TBusyPhase::Finishing);
    EXPECT_EQ(child<QPushButton>("BTN_Abort")->text(), QString::fromUtf8(c.ok));
    form->busyChanged(TShell::TBusyPhase::Ended);

    TUpdProgress rows;
    rows.phase = TUpdPhase::BootLoader;
    rows.stage = TUpdStage::Rows;
    EXPECT_EQ(WIN_StageName(rows), QString::fromUtf8(c.stage));
    EXPECT_EQ(DICT_Text(PLAIN_TimeLeft, QStringLiteral("%1 left")).arg(WIN_DurationText(185000)),
              QString::fromUtf8(c.left));
    EXPECT_TRUE(DLG_AboutText().contains(QString::fromUtf8(c.maker))) << qPrintable(DLG_AboutText());

    DLG_ShowLog(form.get(), dir.filePath(QStringLiteral("none.log")));
    auto *viewer = child<QDialog>("DLG_LogViewer");
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->findChild<QDialogButtonBox *>()->buttons().constFirst()->text(),
              QString::fromUtf8(c.close));
    delete viewer;
  }
}

// A language picked in the menu is the one the next start uses, whatever
// the locale; until one is picked, the locale decides.
TEST_F(LanguageWindow, TheLanguagePickedIsKeptAcrossARestart) {
  startUnder("en_US.UTF-8");
  ASSERT_EQ(menuTitles().constFirst(), QStringLiteral("File"));
  child<QAction>("MM_Language00")->trigger(); // Deutsch
  for (const char *locale : {"en_US.UTF-8", "de_DE.UTF-8"}) {
    SCOPED_TRACE(locale);
    form = std::make_unique<TRecordingForm>();
    startUnder(locale);
    QStringList checked;
    languageEntries(&checked);
    EXPECT_EQ(checked, QStringList{QStringLiteral("Deutsch")});
    EXPECT_EQ(menuTitles().constFirst(), QStringLiteral("Datei"));
  }
  child<QAction>("MM_Language01")->trigger(); // English
  form = std::make_unique<TRecordingForm>();
  startUnder("de_DE.UTF-8");
  EXPECT_EQ(menuTitles().constFirst(), QStringLiteral("File"));
}
} // namespace
