#include "app/caption_fit.h"
#include "app/menu_hotkeys.h"

#include <QFontMetrics>
#include <gtest/gtest.h>

namespace {
TEST(MenuHotKeys, EachCaptionTakesItsFirstFreeLetter) {
  struct TCase {
    QStringList captions, expected;
  };
  const TCase cases[] = {
      {{"File", "Language", "Dataset", "Help"}, {"&File", "&Language", "&Dataset", "&Help"}},
      {{"Export settings", "-", "Import sensor curve", "Import settings"},
       {"&Export settings", "-", "&Import sensor curve", "I&mport settings"}},
      {{"&Own", "Open", "oo"}, {"&Own", "O&pen", "oo"}},
  };
  for (const TCase &c : cases)
    EXPECT_EQ(MENU_AutoHotKeys(c.captions), c.expected) << qPrintable(c.captions.join('|'));
}

TEST(CaptionFit, LargestSizeThatFitsAndFourWhenNoneDoes) {
  QFont font(QStringLiteral("Arial"));
  const QSize box(35, 35);
  for (const QString &text : {QStringLiteral("Esc"), QStringLiteral("Ok"), QStringLiteral("\u25B2")}) {
    const int size = DSP_FitCaptionSize(font, text, box);
    ASSERT_GE(size, 5) << qPrintable(text);
    font.setPointSize(size);
    EXPECT_LT(QFontMetrics(font).horizontalAdvance(text), box.width());
    if (size < 40) {
      font.setPointSize(size + 1);
      const QFontMetrics larger(font);
      EXPECT_FALSE(larger.horizontalAdvance(text) < box.width() && larger.height() < box.height());
    }
  }
  EXPECT_EQ(DSP_FitCaptionSize(font, QStringLiteral("a caption far too long for any key"), box), 4);
}

// The search that starts from an estimate finds the size that the scan
// from 40 downwards finds, for every key caption and boxes around the key's.
TEST(CaptionFit, SameSizeAsTheScanFromTheLargest) {
  const auto scan = [](QFont font, const QString &text, QSize box) {
    for (int size = 40; size >= 5; --size) {
      font.setPointSize(size);
      const QFontMetrics metrics(font);
      if (metrics.horizontalAdvance(text) < box.width() && metrics.height() < box.height())
        return size;
    }
    return 4;
  };
  QFont font(QStringLiteral("Arial"));
  font.setPixelSize(11);
  for (const char *caption : {"Esc", "Ok", "\u25B2", "\u25C0", "\u25B6", "\u25BC", "W", "WWWWWW", ""})
    for (const QSize box : {QSize(35, 35), QSize(20, 35), QSize(35, 12), QSize(90, 90), QSize(8, 8)}) {
      const QString text = QString::fromUtf8(caption);
      EXPECT_EQ(DSP_FitCaptionSize(font, text, box), scan(font, text, box))
          << qPrintable(text) << " in " << box.width() << "x" << box.height();
    }
}
} // namespace
