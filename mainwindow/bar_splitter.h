#pragma once
// The window's two splitters are drawn as bevelled orange bars, as the rest of the window's
// colours are fixed too; the style's own handle would be a faint line the user hardly sees.

#include <QColor>
#include <QSplitter>
#include <QSplitterHandle>

namespace kalepo {

class BarSplitterHandle : public QSplitterHandle {
    Q_OBJECT
public:
    BarSplitterHandle(Qt::Orientation orientation, QSplitter* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
};

class BarSplitter : public QSplitter {
    Q_OBJECT
public:
    explicit BarSplitter(QWidget* parent = nullptr);

    // The bar's face; its bevel is drawn from lighter and darker shades of it.
    static QColor barColour() { return QColor(231, 118, 69); }

protected:
    QSplitterHandle* createHandle() override;
};

} // namespace kalepo
