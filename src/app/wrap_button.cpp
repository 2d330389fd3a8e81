#include "app/wrap_button.h"

#include <QLabel>

namespace {
constexpr int captionInset = 4;
}

TWrapButton::TWrapButton(QWidget *parent) : QPushButton(parent), label_(new QLabel(this)) {
  label_->setTextFormat(Qt::PlainText);
  label_->setWordWrap(true);
  label_->setAlignment(Qt::AlignCenter);
  label_->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TWrapButton::setCaption(const QString &caption) {
  QString text = caption;
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace('\r', '\n');
  label_->setText(text);
}

QString TWrapButton::caption() const { return label_->text(); }

void TWrapButton::resizeEvent(QResizeEvent *event) {
  QPushButton::resizeEvent(event);
  label_->setGeometry(rect().adjusted(captionInset, captionInset, -captionInset, -captionInset));
}
