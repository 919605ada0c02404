#pragma once
// The About box ("A propos"): the program's name, version and description, its licence and
// makers, and two links, one to write to the project and one to its web page. Created hidden at
// start and shown modally by "I&nfos" as often as asked; it keeps nothing between showings.

#include <QDialog>

class QLabel;
class QPushButton;
class QToolButton;

namespace kalepo {

// How long a pop-up tip stays up (the platform's default is 2.5 s): long enough to read the
// links' tips at leisure.
constexpr int kHintHidePause = 50'000;

class TAboutBox : public QDialog {
    Q_OBJECT

public:
    explicit TAboutBox(QWidget* parent = nullptr);

    // "mailto:" and the caption of SpeedButton1; the About box stays open.
    void SpeedButton1Click();
    // The caption of SpeedButton2 itself; the About box stays open.
    void SpeedButton2Click();

    QToolButton* SpeedButton1 = nullptr;
    QToolButton* SpeedButton2 = nullptr;
    QPushButton* OKButton = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
};

} // namespace kalepo
