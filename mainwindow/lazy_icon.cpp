/*
 * Wraps a function that makes an icon in an icon engine that calls the function on the first query
 * only. Every paint, pixmap, size and name query is then answered from the icon so made. The made
 * icon is held in a shared block, so every copy of the QIcon, which Qt makes through clone, shares
 * the one result.
 */
#include "mainwindow/lazy_icon.h"

#include <QIconEngine>
#include <QPainter>

#include <memory>
#include <optional>

namespace kalepo {

namespace {

class LazyIconEngine : public QIconEngine {
public:
    explicit LazyIconEngine(std::function<QIcon()> make)
        : made_(std::make_shared<Made>(Made{std::move(make), std::nullopt})) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        // The made icon's picture is centred in the rect when it is smaller than the rect.
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return icon().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state,
                         qreal scale) override {
        // The scale is passed on to QIcon, so the picture matches the screen's device pixel ratio.
        return icon().pixmap(size, scale, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return icon().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
        return icon().availableSizes(mode, state);
    }
    QString iconName() override { return icon().name(); }
    bool isNull() override { return icon().isNull(); }
    QString key() const override { return QStringLiteral("LazyIconEngine"); }
    // Copies share what is made, so that it is made once however often the icon is copied.
    QIconEngine* clone() const override { return new LazyIconEngine(*this); }

private:
    struct Made {
        std::function<QIcon()> make;
        std::optional<QIcon> icon;
    };
    // The first call runs make and keeps its result, an empty QIcon included, so make is never
    // called a second time.
    const QIcon& icon() {
        if (!made_->icon)
            made_->icon = made_->make();
        return *made_->icon;
    }
    std::shared_ptr<Made> made_;
};

} // namespace

QIcon LazyIcon(std::function<QIcon()> make) {
    return QIcon(new LazyIconEngine(std::move(make)));
}

} // namespace kalepo
