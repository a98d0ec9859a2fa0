#pragma once

#include <QIcon>
#include <QImage>
#include <QWidget>

class QPainter;

// The application's icon: a tick inside a stopwatch dial on a blue rounded square.
class AppLogo final : public QWidget {
    Q_OBJECT

public:
    explicit AppLogo(double size = 104, QWidget *parent = nullptr);

    void setSize(double size);
    double logoSize() const { return m_size; }
    QSize sizeHint() const override;

    // Draws the icon filling the square centred in rect.
    static void paint(QPainter *painter, const QRectF &rect);
    static QImage image(int pixels);
    // The icon at the usual icon sizes, for windows and the desktop.
    static QIcon icon();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_size;
};
