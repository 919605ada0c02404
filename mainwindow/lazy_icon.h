#pragma once
// An icon whose pictures are made when it is first drawn or asked about, not when it is set: the
// pictures of menu entries and of buttons hidden at start then cost nothing before the window's
// first paint.

#include <QIcon>

#include <functional>

namespace kalepo {

QIcon LazyIcon(std::function<QIcon()> make);

} // namespace kalepo
