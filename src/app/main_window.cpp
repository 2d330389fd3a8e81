#include "app/main_window.h"

#include "app/caption_fit.h"
#include "app/shape_widget.h"
#include "app/sound_player.h"
#include "app/window_texts.h"
#include "app/wrap_button.h"
#include "device/display_render.h"
#include "device/link_supervisor.h"
#include "device/panel_colours.h"
#include "firmware/link_hooks.h"
#include "firmware/run_record.h"
#include "firmware/update_firmware.h"
#include "firmware/verify_image.h"
#include "foundation/job.h"
#include "foundation/log.h"
#include "seriallink/ser_obj.h"

#include <QDateTime>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

namespace {
constexpr int keyPanelHeight = 200;
constexpr int sideCarWidth = 130;
constexpr int clientHeight = 400;
constexpr int keySize = 55;
constexpr int keyCaptionInset = 10;
constexpr int ledSize = 15;
constexpr int progressHeight = 20;
// The framework's default interval before the first tick, then the
// supervisor's pace, counted from the end of each tick's work.
constexpr int firstTickMs = 1000;
constexpr int tickMs = 100;
const QColor progressColour{253, 220, 30};

struct TKeyPlace {
  QPoint centre;
  const char *caption;
};
const std::array<TKeyPlace, 6> keyPlaces{{
    {{90, 33}, "Esc"},
    {{250, 33}, "\u25B2"},
    {{410, 33}, "Ok"},
    {{170, 100}, "\u25C0"},
    {{330, 100}, "\u25B6"},
    {{250, 166}, "\u25BC"},
}};

struct TDeviceLine {
  const char *caption;
  const char *valueName;
};
const std::array<TDeviceLine, 7> deviceLines{{
    {"PRJ", "LB_DevPrj"},
    {"OPT", "LB_DevOpt"},
    {"PCB", "LB_DevPcb"},
    {"SER", "LB_DevSer"},
    {"VER", "LB_DevVer"},
    {"PRD", "LB_DevPrd"},
    {"HRS", "LB_DevHrs"},
}};

template <typename T> T *named(T *widget, const char *name) {
  widget->setObjectName(QLatin1String(name));
  return widget;
}

QRect centredSquare(QPoint centre, int size) {
  return {centre.x() - size / 2, centre.y() - size / 2, size, size};
}
} // namespace

TForm1::TForm1(QWidget *parent) : QMainWindow(parent), sounds_(new TSoundPlayer(this)) {
  setObjectName(QStringLiteral("Form1"));
  QFont font(QStringLiteral("Arial"));
  font.setPixelSize(11);
  setFont(font);
  client_ = new QWidget(this);
  setCentralWidget(client_);
  layout()->setSizeConstraint(QLayout::SetFixedSize);
  createDisplayArea(client_);
  createSideCar(client_);
  createBusyControls(client_);
  createMenus();
  DSP_Layout();
  KEY_SetCaptions();
  adjustSize();

  const QScreen *screen = QGuiApplication::primaryScreen();
  if (screen != nullptr)
    move((screen->geometry().width() - width()) / 2, (screen->geometry().height() - height()) / 2);
  setWindowTitle(QStringLiteral("Quorvadent Flash Tool"));

  TIM_AutoStart = named(new QTimer(this), "TIM_AutoStart");
  TIM_AutoStart->setSingleShot(true);
  connect(TIM_AutoStart, &QTimer::timeout, this, &TForm1::timerTick);
  TIM_AutoStart->start(firstTickMs);

  SHELL_Install(this);
  LINK_Initialize(FW_LinkHooks());
}

TForm1::~TForm1() { SHELL_Install(nullptr); }

void TForm1::createDisplayArea(QWidget *client) {
  IMG_DotMatrix = named(new QLabel(client), "IMG_DotMatrix");
  PNL_Keys = named(new QWidget(client), "PNL_Keys");
  PNL_Keys->setAutoFillBackground(true);
  QPalette keysPalette = PNL_Keys->palette();
  keysPalette.setColor(QPalette::Window, PANEL_Silver);
  PNL_Keys->setPalette(keysPalette);
  for (size_t n = 0; n < keyPlaces.size(); ++n) {
    SHP_Key[n] =
        named(new TShape(TShapeKind::RoundRect, PNL_Keys), qPrintable(QStringLiteral("SHP_KeyT%1").arg(n)));
    LB_Key[n] = named(new QLabel(PNL_Keys), qPrintable(QStringLiteral("LB_KeyT%1").arg(n)));
    LB_Key[n]->setAlignment(Qt::AlignCenter);
    SHP_Key[n]->installEventFilter(this);
    LB_Key[n]->installEventFilter(this);
  }
  SHP_SysLED = named(new TShape(TShapeKind::Circle, PNL_Keys), "SHP_SysLED");
  SHP_PwrLED = named(new TShape(TShapeKind::Circle, PNL_Keys), "SHP_PwrLED");
  LB_DevType = named(new QLabel(PNL_Keys), "LB_DevType");
  // Wide enough for project, options and serial, clear of key T5.
  LB_DevType->setGeometry(5, 180, 215, 16);

  LB_DisplayHint = named(new QLabel(client), "LB_DisplayHint");
  LB_DisplayHint->setAlignment(Qt::AlignCenter);
  LB_DisplayHint->setWordWrap(true);
  LB_DisplayHint->setAutoFillBackground(true);
  QPalette hintPalette = LB_DisplayHint->palette();
  hintPalette.setColor(QPalette::Window, PANEL_Black);
  hintPalette.setColor(QPalette::WindowText, PANEL_Yellow);
  LB_DisplayHint->setPalette(hintPalette);
  QFont hintFont = LB_DisplayHint->font();
  hintFont.setPixelSize(18);
  hintFont.setBold(true);
  LB_DisplayHint->setFont(hintFont);
  LB_DisplayHint->setVisible(false);
}

void TForm1::createSideCar(QWidget *client) {
  PNL_SideCar = named(new QWidget(client), "PNL_SideCar");
  PNL_SideCar->setAutoFillBackground(true);
  QPalette sidePalette = PNL_SideCar->palette();
  sidePalette.setColor(QPalette::Window, sidePalette.color(QPalette::Button));
  PNL_SideCar->setPalette(sidePalette);
  PNL_SideCar->resize(sideCarWidth, clientHeight);

  SHP_Device = named(new TShape(TShapeKind::RoundRect, PNL_SideCar), "SHP_Device");
  SHP_Device->setGeometry(5, 5, 120, 30);
  LB_Device = named(new QLabel(PNL_SideCar), "LB_Device");
  LB_Device->setGeometry(SHP_Device->geometry());
  LB_Device->setAlignment(Qt::AlignCenter);
  QFont bold = LB_Device->font();
  bold.setBold(true);
  LB_Device->setFont(bold);

  constexpr int firstLine = 45;
  constexpr int lineHeight = 20;
  for (size_t i = 0; i < deviceLines.size(); ++i) {
    const int y = firstLine + int(i) * lineHeight;
    captionLabels_[i] = named(new QLabel(QLatin1String(deviceLines[i].caption), PNL_SideCar),
                              qPrintable(QStringLiteral("LB_%1").arg(QLatin1String(deviceLines[i].caption))));
    captionLabels_[i]->setGeometry(5, y, 32, 18);
    captionLabels_[i]->setVisible(false);
    valueLabels_[i] = named(new QLabel(PNL_SideCar), deviceLines[i].valueName);
    valueLabels_[i]->setGeometry(38, y, 88, 18);
  }
  valueLabels_[4]->installEventFilter(this); // LB_DevVer shows its build hint on a click

  SHP_Update = named(new TShape(TShapeKind::Rectangle, PNL_SideCar), "SHP_Update");
  SHP_Update->setGeometry(1, 201, 128, 198);
  SHP_Update->setVisible(false);
  BTN_PicUpdate = named(new TWrapButton(PNL_SideCar), "BTN_PicUpdate");
  BTN_PicUpdate->setGeometry(5, 205, 120, 190);
  BTN_PicUpdate->setEnabled(false);
  connect(BTN_PicUpdate, &QPushButton::clicked, this, &TForm1::runUpdate);
}

void TForm1::createBusyControls(QWidget *client) {
  BTN_Abort = named(new QPushButton(PNL_SideCar), "BTN_Abort");
  BTN_Abort->setVisible(false);
  connect(BTN_Abort, &QPushButton::clicked, this, &TForm1::abortOrOkClicked);
  PB_Flash = named(new QProgressBar(client), "PB_Flash");
  PB_Flash->setTextVisible(true);
  PB_Flash->setAlignment(Qt::AlignCenter);
  QPalette barPalette = PB_Flash->palette();
  barPalette.setColor(QPalette::Highlight, progressColour);
  // Dark words read on the yellow fill and on the empty part alike.
  barPalette.setColor(QPalette::HighlightedText, Qt::black);
  barPalette.setColor(QPalette::Text, Qt::black);
  PB_Flash->setPalette(barPalette);
  PB_Flash->setVisible(false);
}

// Made at the first job: most starts run none, and a text editor is among
// the dearest widgets to build.
QPlainTextEdit *TForm1::memo() {
  if (MMO_FirmLog == nullptr) {
    MMO_FirmLog = named(new QPlainTextEdit(client_), "MMO_FirmLog");
    MMO_FirmLog->setReadOnly(true);
    MMO_FirmLog->setGeometry(0, 0, DSP_ImageWidth, DSP_ImageHeight + keyPanelHeight - progressHeight);
    MMO_FirmLog->setVisible(false);
  }
  return MMO_FirmLog;
}

void TForm1::DSP_Layout() {
  // The picture comes with the first panel update, when the link starts.
  IMG_DotMatrix->setGeometry(0, 0, DSP_ImageWidth, DSP_ImageHeight);
  LB_DisplayHint->setGeometry(IMG_DotMatrix->geometry());
  PNL_Keys->setGeometry(0, DSP_ImageHeight, DSP_ImageWidth, keyPanelHeight);
  PNL_Keys->setVisible(true);
  for (size_t n = 0; n < keyPlaces.size(); ++n) {
    const QRect shape = centredSquare(keyPlaces[n].centre, keySize);
    SHP_Key[n]->setGeometry(shape);
    LB_Key[n]->setGeometry(
        shape.adjusted(keyCaptionInset, keyCaptionInset, -keyCaptionInset, -keyCaptionInset));
    LB_Key[n]->raise();
  }
  SHP_SysLED->setGeometry(centredSquare({90, 100}, ledSize));
  SHP_PwrLED->setGeometry(centredSquare({410, 100}, ledSize));
  PNL_SideCar->move(DSP_ImageWidth, 0);
  PNL_SideCar->resize(PNL_SideCar->width(), clientHeight);
  client_->setFixedSize(DSP_ImageWidth + PNL_SideCar->width(), clientHeight);

  PB_Flash->setGeometry(0, clientHeight - progressHeight, DSP_ImageWidth, progressHeight);
  BTN_Abort->setGeometry(BTN_PicUpdate->geometry());
}

void TForm1::KEY_SetCaptions() {
  for (size_t n = 0; n < keyPlaces.size(); ++n) {
    const QString caption = QString::fromUtf8(keyPlaces[n].caption);
    QFont captionFont = LB_Key[n]->font();
    captionFont.setPointSize(DSP_FitCaptionSize(captionFont, caption, LB_Key[n]->size()));
    LB_Key[n]->setFont(captionFont);
    LB_Key[n]->setText(caption);
  }
}

namespace {
// The production log's record of a run the window starts, as the command
// line keeps one; the window's log is kept when it closes.
TRunReport startRecord(const QString &command) {
  TRunReport record;
  record.command = command;
  record.start = QDateTime::currentDateTime();
  FW_RecordPort(SER().serGetPortName(), record);
  FW_RecordImage(record);
  return record;
}
} // namespace

// The update button's job; what came of it stays in view until the next.
void TForm1::runUpdate() {
  if (!UI_RequestAbort())
    return;
  jobKind_ = TJobKind::Update;
  nextJob_ = TStopJob::Update;
  update_ = TUpdateControl{};
  lastUpdate_ = TUpdateOutcome::None;
  TRunReport record = startRecord(QStringLiteral("update"));
  const TUPD_RESULT result = updateFirmware(UPD_ReadOptions(), &update_);
  FW_RecordUpdate(result, update_.progress, record);
  FW_RecordEnd(LOG_FileName(), record);
  jobKind_ = TJobKind::Dataset;
  lastUpdate_ = result.ok ? TUpdateOutcome::Succeeded : TUpdateOutcome::Failed;
  showUpdateOutcome();
}

// Firmware > Compare: the update's job lines and stages, nothing written.
void TForm1::runCompare() {
  if (!UI_RequestAbort())
    return;
  jobKind_ = TJobKind::Compare;
  nextJob_ = TStopJob::Verify;
  update_ = TUpdateControl{};
  TRunReport record = startRecord(QStringLiteral("verify"));
  const TVERIFY_RESULT result = FW_VerifyImage(UPD_ReadOptions(), false, &update_);
  FW_RecordVerify(result, update_.progress, record);
  FW_RecordEnd(LOG_FileName(), record);
  jobKind_ = TJobKind::Dataset;
}

void TForm1::showUpdateOutcome() {
  const bool adapter = LINK_PortMonitor().state == LINK_Present;
  const bool answers = LINK_DeviceMonitor().state == LINK_Present;
  // Where the instrument's display would be, what keeps it dark. A failed
  // run leaves the boot loader waiting; an erased part answers nothing.
  // An old firmware that still runs answers, and its display shows again.
  QString hint;
  if (!answers && !UI_Busy()) {
    if (lastUpdate_ == TUpdateOutcome::Failed)
      hint = PLAIN_FirmwareIncompleteText();
    else
      hint = WIN_Text(adapter ? WIN_HintNoFirmware : WIN_HintNoAdapter);
  }
  LB_DisplayHint->setText(hint.replace(QLatin1Char('\r'), QLatin1Char('\n')));
  LB_DisplayHint->setVisible(!hint.isEmpty());
  if (!hint.isEmpty())
    LB_DisplayHint->raise();
  if (lastUpdate_ == TUpdateOutcome::Succeeded && answers)
    SHP_Device->setFill(PANEL_Lime);
}

void TForm1::showInstrumentMenus() {
  const bool adapter = LINK_PortMonitor().state == LINK_Present;
  const bool answers = LINK_DeviceMonitor().state == LINK_Present;
  for (const TInstrumentEntry &entry : instrumentEntries_)
    entry.action->setEnabled(entry.needsFirmware ? answers : adapter);
  for (const TInstrumentEntry &line : noInstrumentLines_) {
    const bool usable = line.needsFirmware ? answers : adapter;
    line.action->setText(WIN_Text(adapter ? WIN_MenuNoAnswer : WIN_MenuNoAdapter));
    line.action->setVisible(!usable);
  }
}

void TForm1::timerTick() {
  LINK_Supervise();
  TIM_AutoStart->start(tickMs);
}
