// The window's simple controls that Qt has no exact match for: a picture and a clickable text.
#pragma once

#include <QImage>
#include <QLabel>
#include <QWidget>

namespace quorvel {

// Shows a picture stretched over the control's whole area (its proportions are not kept).
class TImage : public QWidget {
    Q_OBJECT

public:
    explicit TImage(QWidget* parent = nullptr);
    void SetPicture(const QImage& picture);
    const QImage& Picture() const { return picture_; }

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QImage picture_;
};

// A one-line text that can be clicked, like a link.
class TStaticText : public QLabel {
    Q_OBJECT

public:
    explicit TStaticText(QWidget* parent = nullptr);

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

}  // namespace quorvel
