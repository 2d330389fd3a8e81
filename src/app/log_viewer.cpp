#include "app/log_viewer.h"

#include "app/window_texts.h"
#include "foundation/log_keep.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

void DLG_ShowLog(QWidget *main, const QString &path) {
  auto *viewer = new QDialog(main);
  viewer->setObjectName(QStringLiteral("DLG_LogViewer"));
  viewer->setAttribute(Qt::WA_DeleteOnClose);
  viewer->setWindowTitle(QFileInfo(path).fileName());
  auto *text = new QPlainTextEdit(viewer);
  text->setReadOnly(true);
  text->setLineWrapMode(QPlainTextEdit::NoWrap);
  text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  text->setPlainText(LOG_ReadText(path));
  text->moveCursor(QTextCursor::End);
  auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, viewer);
  buttons->button(QDialogButtonBox::Close)->setText(WIN_Text(WIN_Close));
  QObject::connect(buttons, &QDialogButtonBox::rejected, viewer, &QDialog::close);
  auto *layout = new QVBoxLayout(viewer);
  layout->addWidget(text);
  layout->addWidget(buttons);
  viewer->resize(800, 500);
  viewer->show();
}
