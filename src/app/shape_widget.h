#pragma once
// A filled outline, like the instrument's keys and LEDs, painted by hand so
// fill, outline colour and outline width follow the instrument's state.
#include <QColor>
#include <QWidget>

enum class TShapeKind { Rectangle, RoundRect, Circle };

class TShape : public QWidget {
  Q_OBJECT
public:
  TShape(TShapeKind kind, QWidget *parent);
  void setFill(const QColor &colour);
  void setOutline(const QColor &colour, int width);
  QColor fill() const { return fill_; }
  int outlineWidth() const { return outlineWidth_; }

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  TShapeKind kind_;
  QColor fill_{Qt::white};
  QColor outline_{Qt::black};
  int outlineWidth_ = 1;
};
