#include "window_fixture.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <cmath>

namespace {
TEST_F(WindowTest, ControlsSitWhereTheLayoutPutsThem) {
  EXPECT_EQ(form->windowTitle(), QStringLiteral("Quorvadent Flash Tool"));
  EXPECT_EQ(form->centralWidget()->size(), QSize(630, 400));
  EXPECT_EQ(form->font().pixelSize(), 11);
  const std::pair<const char *, QRect> bounds[] = {
      {"IMG_DotMatrix", {0, 0, 500, 200}}, {"PNL_Keys", {0, 200, 500, 200}},
      {"PNL_SideCar", {500, 0, 130, 400}}, {"BTN_PicUpdate", {5, 205, 120, 190}},
      {"BTN_Abort", {5, 205, 120, 190}},   {"PB_Flash", {0, 380, 500, 20}},
      {"SHP_SysLED", {83, 93, 15, 15}},    {"SHP_PwrLED", {403, 93, 15, 15}},
  };
  for (const auto &[name, rect] : bounds)
    EXPECT_EQ(child<QWidget>(name)->geometry(), rect) << name;
  EXPECT_FALSE(child<QWidget>("BTN_PicUpdate")->isEnabled());

  // The job memo is built by the first job, above the progress bar.
  EXPECT_EQ(form->findChild<QPlainTextEdit *>(QStringLiteral("MMO_FirmLog")), nullptr);
  UI_SetBusy(true);
  EXPECT_EQ(child<QWidget>("MMO_FirmLog")->geometry(), QRect(0, 0, 500, 380));
  QTimer::singleShot(0, [this] { child<QPushButton>("BTN_Abort")->click(); });
  UI_SetBusy(false);
}

TEST_F(WindowTest, KeysAreCentredWithCaptionsThatFitInside) {
  const QPoint centres[] = {{90, 33}, {250, 33}, {410, 33}, {170, 100}, {330, 100}, {250, 166}};
  for (int n = 0; n < 6; ++n) {
    const QRect shape = child<QWidget>(qPrintable(QStringLiteral("SHP_KeyT%1").arg(n)))->geometry();
    auto *caption = child<QLabel>(qPrintable(QStringLiteral("LB_KeyT%1").arg(n)));
    EXPECT_EQ(shape, QRect(centres[n].x() - 27, centres[n].y() - 27, 55, 55)) << n;
    EXPECT_EQ(caption->geometry(), shape.adjusted(10, 10, -10, -10)) << n;
    const QFontMetrics metrics(caption->font());
    EXPECT_LT(metrics.horizontalAdvance(caption->text()), 35) << n;
    EXPECT_LT(metrics.height(), 35) << n;
  }
}

TEST_F(WindowTest, MouseOnKeyShapeOrCaptionHoldsThatKey) {
  for (const char *prefix : {"SHP_KeyT", "LB_KeyT"}) {
    for (int n = 0; n < 6; ++n) {
      QWidget *target = child<QWidget>(qPrintable(QStringLiteral("%1%2").arg(QLatin1String(prefix)).arg(n)));
      QTest::mousePress(target, Qt::RightButton);
      EXPECT_EQ(KEY_HeldBits() & 0x3F, 1u << n) << prefix << n;
      QTest::mouseRelease(target, Qt::RightButton);
      EXPECT_EQ(KEY_HeldBits() & 0x3F, 0u) << prefix << n;
    }
  }
}

TEST_F(WindowTest, PanelStateIsCopiedOntoTheControls) {
  TPanelState &panel = PANEL();
  panel.deviceLabel = QStringLiteral("FT4711");
  panel.deviceColour = QColor(0, 255, 0);
  panel.captionsVisible = true;
  panel.devVer = QStringLiteral("G2.07");
  panel.devVerHint = QStringLiteral("build 12");
  panel.updateCaption = QStringLiteral("FLASH\rG2.08");
  panel.updateEnabled = true;
  form->panelChanged();

  EXPECT_EQ(child<QLabel>("LB_Device")->text(), QStringLiteral("FT4711"));
  EXPECT_TRUE(child<QLabel>("LB_PRJ")->isVisible());
  EXPECT_EQ(child<QLabel>("LB_DevVer")->text(), QStringLiteral("G2.07"));
  EXPECT_EQ(child<QLabel>("LB_DevVer")->toolTip(), QStringLiteral("build 12"));
  EXPECT_TRUE(child<QWidget>("BTN_PicUpdate")->isEnabled());
  const QList<QLabel *> captions = child<QWidget>("BTN_PicUpdate")->findChildren<QLabel *>();
  ASSERT_EQ(captions.size(), 1);
  EXPECT_EQ(captions.first()->text(), QStringLiteral("FLASH\nG2.08"));
}
} // namespace

namespace {
double luminance(QColor c) {
  const auto linear = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
  return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
}
double contrast(QColor a, QColor b) {
  const double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}
// The strongest contrast any pixel of the columns gives against their most
// common colour, the part of the bar behind the words.
double wordsContrast(const QImage &image, int fromX, int toX) {
  QHash<QRgb, int> counts;
  for (int x = fromX; x < toX; ++x)
    for (int y = 3; y < image.height() - 3; ++y)
      ++counts[image.pixel(x, y)];
  QRgb ground = counts.constBegin().key();
  for (auto it = counts.constBegin(); it != counts.constEnd(); ++it)
    if (it.value() > counts.value(ground))
      ground = it.key();
  double best = 1;
  for (auto it = counts.constBegin(); it != counts.constEnd(); ++it)
    best = std::max(best, contrast(QColor(it.key()), QColor(ground)));
  return best;
}
} // namespace

// The bar's words read over its filled and its empty part alike.
TEST_F(WindowTest, ProgressWordsReadOverBothPartsOfTheBar) {
  UI_SetBusy(true);
  auto *bar = child<QProgressBar>("PB_Flash");
  bar->setRange(0, 1000);
  bar->setValue(500);
  bar->setFormat(QStringLiteral("configuration  50 %  12 s left"));
  const QImage image = bar->grab().toImage();
  const int middle = image.width() / 2;
  EXPECT_GE(wordsContrast(image, middle - 60, middle - 2), 4.5) << "over the fill";
  EXPECT_GE(wordsContrast(image, middle + 2, middle + 60), 4.5) << "over the empty part";
  QTimer::singleShot(0, [this] { child<QPushButton>("BTN_Abort")->click(); });
  UI_SetBusy(false);
}
