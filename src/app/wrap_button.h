#pragma once
// A push button whose caption wraps onto several lines, as the update
// button's "FLASH" plus firmware version does.
#include <QPushButton>

class QLabel;

class TWrapButton : public QPushButton {
  Q_OBJECT
public:
  explicit TWrapButton(QWidget *parent);
  // Carriage returns in the caption break the line.
  void setCaption(const QString &caption);
  QString caption() const;

protected:
  void resizeEvent(QResizeEvent *event) override;

private:
  QLabel *label_;
};
