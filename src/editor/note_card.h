#pragma once

#include <QWidget>

class NoteText;
class PlainButton;

// The yellow card of a list's note: a "Note" heading with the remove button
// above the note field.
class NoteCard final : public QWidget {
    Q_OBJECT

public:
    static constexpr double radius = 10;

    explicit NoteCard(QWidget *parent = nullptr);

    NoteText *field() const { return m_field; }
    PlainButton *removeButton() const { return m_remove; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    NoteText *m_field;
    PlainButton *m_remove;
};
