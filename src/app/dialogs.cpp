#include "app/dialogs.h"

#include "app/window_texts.h"
#include "dictionary/dict_ids.h"
#include "dictionary/dictionary.h"
#include "foundation/facts.h"
#include "foundation/files.h"
#include "foundation/format.h"
#include "foundation/strings.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>

namespace {
constexpr int firstYear = 2020;

struct TKindLook {
  TDLG_KIND kind;
  uint32_t captionId;
  const char *defaultCaption;
  QMessageBox::Icon icon;
};
const TKindLook kindLooks[] = {
    {TDLG_KIND::Warning, DICT_CaptionWarning, "Warnung", QMessageBox::Warning},
    {TDLG_KIND::Error, DICT_CaptionError, "Fehler", QMessageBox::Critical},
    {TDLG_KIND::Information, DICT_CaptionInformation, "Informationen", QMessageBox::Information},
    {TDLG_KIND::Confirmation, DICT_CaptionConfirmation, "Best\u00E4tigen", QMessageBox::Question},
};

struct TButtonText {
  QMessageBox::StandardButton button;
  const char *key;
  uint32_t id;
  const char *defaultText;
};
const TButtonText buttonTexts[] = {
    {QMessageBox::Ok, "ok", DICT_ButtonOk, "OK"},
    {QMessageBox::Cancel, "cancel", DICT_ButtonCancel, "Cancel"},
    {QMessageBox::Yes, "yes", DICT_ButtonYes, "&Yes"},
    {QMessageBox::No, "no", DICT_ButtonNo, "&No"},
    {QMessageBox::Abort, "abort", DICT_ButtonAbort, "&Abort"},
};

// "ok:OK,cancel:Abbrechen,...", looked up when each dialog opens.
QString buttonKeyList() {
  QStringList items;
  for (const TButtonText &b : buttonTexts)
    items.append(QLatin1String(b.key) + u':' + DICT_Text(b.id, QString::fromUtf8(b.defaultText)));
  return items.join(u',');
}

// Dictionary texts end their lines with CR; a Qt label breaks at LF.
QString shownLines(QString text) {
  return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
}

class TMessageDialog : public QMessageBox {
public:
  TMessageDialog(QWidget *main, const QString &text) : QMessageBox(main), main_(main) {
    setText(shownLines(text));
  }

protected:
  // Only once shown does the dialog know its size.
  void showEvent(QShowEvent *event) override {
    QMessageBox::showEvent(event);
    if (main_ != nullptr)
      DLG_CentreOn(*this, *main_);
  }

private:
  QWidget *main_;
};
} // namespace

QMessageBox::StandardButton DLG_Message(QWidget *main, const QString &text, TDLG_KIND kind,
                                        QMessageBox::StandardButtons buttons,
                                        QMessageBox::StandardButton defaultButton) {
  const QString keys = buttonKeyList();
  TMessageDialog dialog(main, text);
  dialog.setObjectName(QStringLiteral("DLG_Message"));
  dialog.setStandardButtons(buttons);
  dialog.setDefaultButton(defaultButton);
  for (const TKindLook &look : kindLooks) {
    if (look.kind == kind) {
      dialog.setIcon(look.icon);
      dialog.setWindowTitle(shownLines(DICT_Text(look.captionId, QString::fromUtf8(look.defaultCaption))));
    }
  }
  for (const TButtonText &b : buttonTexts) {
    QAbstractButton *button = dialog.button(b.button);
    const QString caption = STR_LookupKey(QLatin1String(b.key), keys);
    if (button != nullptr && !caption.isEmpty())
      button->setText(caption);
  }
  return static_cast<QMessageBox::StandardButton>(dialog.exec());
}

QString DLG_AboutText() {
  const TSysFacts &facts = SYS_Facts();
  // Read by people, not parsed: no brackets of the log's key=<value> form.
  const QString built =
      facts.AppStampTime.isValid()
          ? QStringLiteral(", ") + FMT_DateTime(QStringLiteral("%4y-%2m-%2d"), facts.AppStampTime)
          : QString();
  return QStringList{
      QStringLiteral("Quorvadent Flash Tool"),
      WIN_Text(WIN_AboutVersion).arg(facts.AppVersion + built),
      QString(),
      QStringLiteral("\u00A9 ") + FMT_YearSpan(firstYear),
      WIN_Text(WIN_AboutMaker),
      WIN_Text(WIN_AboutInstruments),
  }
      .join(u'\r');
}

void DLG_About(QWidget *main) {
  DLG_Message(main, DLG_AboutText(), TDLG_KIND::Information, QMessageBox::Ok, QMessageBox::Ok);
}

bool DLG_SelectFile(QWidget *main, const QString &folder, const QString &typeName, const QString &mask,
                    QString &chosen) {
  QFileDialog dialog(main);
  dialog.setObjectName(QStringLiteral("FD_Open"));
  // Qt's own dialog, so the title and the file label are ours everywhere.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setWindowTitle(DICT_Text(DICT_SelectFileTitle, QStringLiteral("Select file")));
  dialog.setLabelText(QFileDialog::FileName, DICT_Text(DICT_SelectFileLabel, QStringLiteral("File")));
  dialog.setNameFilter(typeName + QStringLiteral(" (") + mask + u')');
  dialog.setDirectory(FIL_FolderUsable(folder) ? folder : SYS_Facts().WorkFolder);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
    return false;
  chosen = dialog.selectedFiles().constFirst();
  return true;
}

void DLG_CentreOn(QWidget &dialog, const QWidget &main) {
  const QRect frame = main.frameGeometry();
  dialog.move(frame.left() + (frame.width() - dialog.frameGeometry().width()) / 2,
              frame.top() + (frame.height() - dialog.frameGeometry().height()) / 2);
}

void DLG_AdjustFront(const QWidget &main) {
  QWidget *front = QApplication::activeModalWidget();
  if (front == nullptr)
    return;
  DLG_CentreOn(*front, main);
  for (QDialogButtonBox *box : front->findChildren<QDialogButtonBox *>()) {
    if (QPushButton *ok = box->button(QDialogButtonBox::Ok))
      ok->setText(DICT_Text(DICT_ButtonOk, QStringLiteral("OK")));
    if (QPushButton *cancel = box->button(QDialogButtonBox::Cancel))
      cancel->setText(DICT_Text(DICT_ButtonCancel, QStringLiteral("Cancel")));
  }
  const QList<QLineEdit *> edits = front->findChildren<QLineEdit *>();
  if (edits.size() == 1) {
    QLineEdit *edit = edits.constFirst();
    edit->setEchoMode(QLineEdit::Normal);
    edit->deselect();
    edit->setCursorPosition(int(edit->text().size()));
  }
}
