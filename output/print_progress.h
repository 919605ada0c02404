#pragma once
// The modal progress box a print job runs behind. While it is open no window but the box takes
// input, so nothing can change the tree, the records or the fields that the job reads; its
// "Annuler" button (or Escape) stops the job.

#include <QElapsedTimer>
#include <QProgressDialog>

#include <cstddef>

namespace kalepo {

class PrintProgress {
public:
    explicit PrintProgress(QWidget* parent);

    // Shows how far the job has come and lets pending events through, at most every few
    // hundredths of a second so that a long job is not slowed down by it. False once the user
    // has cancelled.
    bool carryOn(std::size_t done, std::size_t total);

private:
    QProgressDialog dialog_;
    QElapsedTimer sinceEvents_;
};

} // namespace kalepo
