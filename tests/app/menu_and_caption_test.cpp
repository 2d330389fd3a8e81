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
} // namespace
