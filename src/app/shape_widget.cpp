#include "app/shape_widget.h"

#include <QPainter>
#include <algorithm>

TShape::TShape(TShapeKind kind, QWidget *parent) : QWidget(parent), kind_(kind) {}

void TShape::setFill(const QColor &colour) {
  if (colour == fill_)
    return;
  fill_ = colour;
  update();
}

void TShape::setOutline(const QColor &colour, int width) {
  if (colour == outline_ && width == outlineWidth_)
    return;
  outline_ = colour;
  outlineWidth_ = width;
  update();
}

void TShape::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setBrush(fill_);
  painter.setPen(QPen(outline_, outlineWidth_));
  // Keep the whole pen inside the widget.
  const qreal inset = outlineWidth_ / 2.0;
  const QRectF area = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
  const qreal corner = std::min(area.width(), area.height()) / 4;
  switch (kind_) {
  case TShapeKind::Rectangle: painter.drawRect(area); break;
  case TShapeKind::RoundRect: painter.drawRoundedRect(area, corner, corner); break;
  case TShapeKind::Circle: painter.drawEllipse(area); break;
  }
}
