#pragma once
// The modal progress box a long job (printing, a vCard import or export) runs behind. While it is
// open no window but the box takes input, so nothing can change the directory the job reads; its
// "Annuler" button (or Escape) stops the job.

#include <QElapsedTimer>
#include <QProgressDialog>

#include <cstddef>

namespace kalepo {

class ProgressBox {
public:
    ProgressBox(QWidget* parent, const QString& label);

    // Shows how far the work has come and lets pending events through: at the first call, then
    // at most every few hundredths of a second, so that the box costs a long job nothing. False
    // once the user has cancelled.
    bool carryOn(std::size_t done, std::size_t total);

    QProgressDialog& dialog() { return dialog_; }

private:
    QProgressDialog dialog_;
    QElapsedTimer sinceEvents_;
};

} // namespace kalepo
