#pragma once

#include <QWidget>

// A painted row that acts as one button: a left click inside it, or Space or
// Return while it has the focus, is a click.
class RowButton : public QWidget {
    Q_OBJECT

public:
    explicit RowButton(QWidget *parent = nullptr);

Q_SIGNALS:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
};
