#pragma once
// The find dialog: modeless, it stays open beside the main window. The search always runs
// forward, so there is no direction choice; each press of "Suivant" (or F3) asks for one search
// step.
// The dialog keeps its text, its boxes and the position where the next step starts between
// openings.

#include <QDialog>

class QCheckBox;
class QKeyEvent;
class QLineEdit;
class QPushButton;

namespace kalepo {

class FindDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kMaxTextLength = 255;

    explicit FindDialog(QWidget* parent = nullptr);

    QString findText() const;
    void setFindText(const QString& text);
    bool wholeWord() const;
    bool matchCase() const;

    // The absolute index where the next step starts; only the search step reads or writes it.
    int Tag = 0;

signals:
    // "Suivant" pressed: run one search step.
    void findNext();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QLineEdit* text_;
    QCheckBox* wholeWord_;
    QCheckBox* matchCase_;
    QPushButton* next_;
};

} // namespace kalepo
