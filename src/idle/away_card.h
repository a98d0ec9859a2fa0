#pragma once

#include "records.h"

#include <QWidget>

class QLabel;
class QPushButton;
class Store;
class SymbolView;

// The absence waiting to be settled, with its three choices: stop the timer, count
// the time away, or leave it out. Empty while there is none; follows the store.
class AwayCard final : public QWidget {
    Q_OBJECT

public:
    explicit AwayCard(Store *store, QWidget *parent = nullptr);

    // Whether an absence is shown.
    bool showsAbsence() const;

    static QString headline(Seconds awaySeconds);
    // The detail for one absence from..to, times in the locale's short time style.
    static QString singleDetail(const QString &from, const QString &to, const QString &name);
    static QString severalDetail(const QString &name);

Q_SIGNALS:
    // The card's content or size changed.
    void contentChanged();

protected:
    void changeEvent(QEvent *event) override;

private:
    void refresh();
    // The name the session's time is counted for.
    QString targetName() const;
    void styleProminent();

    Store *m_store;
    QWidget *m_content;
    SymbolView *m_symbol;
    QLabel *m_headline;
    QLabel *m_detail;
    QPushButton *m_stop;
    QPushButton *m_count;
    QPushButton *m_leave;
};
