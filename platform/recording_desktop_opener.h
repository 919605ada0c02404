#pragma once
// A stand-in for the desktop's opener in tests: it records every address and call it is given
// and opens nothing. Link kalepo_platform_testing.
//
//     ScopedRecordingDesktop desktop;        // installed in Desktop() for this scope
//     window.ui.SpeedButton5->click();
//     EXPECT_EQ(desktop->urls, QList<QUrl>{QUrl("mailto:a@b.fr")});

#include "platform/desktop_opener.h"

#include <QList>

namespace kalepo {

class RecordingDesktopOpener final : public DesktopOpener {
public:
    QList<QUrl> urls;
    QList<CallRequest> calls;

    void openUrl(const QUrl& url) override { urls.append(url); }
    void requestCall(const CallRequest& call) override { calls.append(call); }
};

// Installs a RecordingDesktopOpener for its lifetime and puts back the former opener afterwards.
class ScopedRecordingDesktop {
public:
    ScopedRecordingDesktop() {
        auto opener = std::make_unique<RecordingDesktopOpener>();
        opener_ = opener.get();
        former_ = SetDesktop(std::move(opener));
    }
    ~ScopedRecordingDesktop() { SetDesktop(std::move(former_)); }
    ScopedRecordingDesktop(const ScopedRecordingDesktop&) = delete;
    ScopedRecordingDesktop& operator=(const ScopedRecordingDesktop&) = delete;

    RecordingDesktopOpener* operator->() const { return opener_; }
    RecordingDesktopOpener& operator*() const { return *opener_; }

private:
    RecordingDesktopOpener* opener_;
    std::unique_ptr<DesktopOpener> former_;
};

} // namespace kalepo
