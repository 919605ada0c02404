#pragma once
// A dialog that opens centred on the screen rather than over its parent window.

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace kalepo {

// Puts a top-level widget's frame in the middle of the available area of its screen.
inline void CentreOnScreen(QWidget& widget) {
    QScreen* screen = widget.screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QSize size = widget.frameGeometry().size();
    widget.move(area.x() + (area.width() - size.width()) / 2,
                area.y() + (area.height() - size.height()) / 2);
}

// Centres after the dialog's own show handling, because some dialogs (QMessageBox) only take
// their final size there.
template <class Dialog> class CentredDialog : public Dialog {
public:
    using Dialog::Dialog;

protected:
    void showEvent(QShowEvent* event) override {
        Dialog::showEvent(event);
        CentreOnScreen(*this);
    }
};

} // namespace kalepo
