/*
 * Paints a picture over a whole widget and turns mouse releases on the picture or the label into
 * clicked signals. The left button's release position decides, so dragging off the control before
 * letting go cancels the click.
 */
#include "controls.h"

#include <QMouseEvent>
#include <QPainter>

namespace quorvel {

namespace {
bool IsClickInside(const QWidget& widget, const QMouseEvent& event) {
    return event.button() == Qt::LeftButton && widget.rect().contains(event.position().toPoint());
}
}  // namespace

TImage::TImage(QWidget* parent) : QWidget(parent) {}

void TImage::SetPicture(const QImage& picture) {
    picture_ = picture;
    update();
}

void TImage::paintEvent(QPaintEvent*) {
    // Nothing is drawn until SetPicture has supplied an image.
    if (picture_.isNull()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(rect(), picture_);
}

void TImage::mouseReleaseEvent(QMouseEvent* event) {
    if (IsClickInside(*this, *event)) emit clicked();
}

TStaticText::TStaticText(QWidget* parent) : QLabel(parent) { setTextFormat(Qt::PlainText); }

void TStaticText::mouseReleaseEvent(QMouseEvent* event) {
    QLabel::mouseReleaseEvent(event);
    if (IsClickInside(*this, *event)) emit clicked();
}

}  // namespace quorvel
