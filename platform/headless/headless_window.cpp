// A window without a screen: no events arrive from outside, and frames are shown to nobody (the
// frame recorder keeps them for screenshots and captures).

#include "platform/window.h"

namespace vorlane::platform {
namespace {

constexpr int headlessDesktopBitsPerPixel = 32;

class HeadlessPresenter : public Presenter {
public:
    ShowResult Show(const Surface&) override { return ShowResult::Shown; }
    bool Restore() override { return true; }
    int DesktopBitsPerPixel() const override { return headlessDesktopBitsPerPixel; }
};

class HeadlessWindow : public Window {
public:
    void PumpEvents() override {}
    std::unique_ptr<Presenter> CreatePresenter() override { return std::make_unique<HeadlessPresenter>(); }

private:
    void ApplyPointerVisibility(bool) override {}
};

}  // namespace

std::unique_ptr<Window> CreateHeadlessWindow(const WindowSettings&) {
    return std::make_unique<HeadlessWindow>();
}

}  // namespace vorlane::platform
