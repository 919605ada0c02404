/*
 * Sets the change mark on each row insert, removal or move, data change or layout change the model
 * announces; model resets are not heard, so a load leaves the mark alone.
 */
#include "mainwindow/window_changes.h"

#include "outline/directory_model.h"

namespace kalepo {

WindowChanges::WindowChanges(DirectoryModel& model, QObject* parent) : QObject(parent) {
    const auto changed = [this] { mark(); };
    connect(&model, &QAbstractItemModel::rowsInserted, this, changed);
    connect(&model, &QAbstractItemModel::rowsRemoved, this, changed);
    connect(&model, &QAbstractItemModel::rowsMoved, this, changed);
    connect(&model, &QAbstractItemModel::dataChanged, this, changed);
    connect(&model, &QAbstractItemModel::layoutChanged, this, changed);
}

} // namespace kalepo
