/*
 * A test window whose presenters all write into one PresenterLog owned by the test. Show counts
 * each call and reports Lost while lostShowsLeft is above zero, taking one off each time.
 * Otherwise it copies the frame's pixels into lastShown. Restore counts each call and answers with
 * restoreWorks. The desktop depth is fixed when the window is built and is 24 unless given.
 */
#pragma once
// A window whose presenter records what it is asked to do, and can be made to lose its output.

#include <vector>

#include "platform/window.h"

namespace vorlane {

struct PresenterLog {
    int shows = 0;
    int restores = 0;
    int lostShowsLeft = 0;       // this many shows report Lost before showing again
    bool restoreWorks = true;
    std::vector<std::uint16_t> lastShown;
};

class FakeWindow : public platform::Window {
public:
    explicit FakeWindow(PresenterLog& log, int desktopBits = 24) : log(log), desktopBits(desktopBits) {}

    void PumpEvents() override {}
    std::unique_ptr<platform::Presenter> CreatePresenter() override {
        // Each presenter gets the same log by reference, so a test that reassigns the log steers
        // presenters already created.
        return std::make_unique<Presenter>(log, desktopBits);
    }

private:
    class Presenter : public platform::Presenter {
    public:
        Presenter(PresenterLog& log, int desktopBits) : log(log), desktopBits(desktopBits) {}
        platform::ShowResult Show(const platform::Surface& frame) override {
            ++log.shows;
            if (log.lostShowsLeft > 0) {
                --log.lostShowsLeft;
                return platform::ShowResult::Lost;
            }
            // Only a shown frame replaces lastShown, so a lost show leaves the previous frame
            // there.
            log.lastShown.assign(frame.Pixels().begin(), frame.Pixels().end());
            return platform::ShowResult::Shown;
        }
        bool Restore() override {
            ++log.restores;
            return log.restoreWorks;
        }
        int DesktopBitsPerPixel() const override { return desktopBits; }

    private:
        PresenterLog& log;
        int desktopBits;
    };

    void ApplyPointerVisibility(bool) override {}

    PresenterLog& log;
    int desktopBits;
};

}  // namespace vorlane
